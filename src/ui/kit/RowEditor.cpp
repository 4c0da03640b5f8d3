#include "RowEditor.h"

#include "CheckedRun.h"
#include "DataGrid.h"
#include "MasterScreen.h"
#include "Messages.h"
#include "RecordTable.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>

RowEditor::RowEditor(RecordTable *table, DataGrid *grid, const QString &key, QWidget *form)
    : QObject(form), m_table(table), m_grid(grid), m_key(key), m_form(form)
{
    connect(grid, &DataGrid::currentRowChanged, this, &RowEditor::currentRowChanged);
}

void RowEditor::setButtons(QAbstractButton *append, QAbstractButton *modify, QAbstractButton *save,
                           QAbstractButton *cancel)
{
    m_append = append;
    m_modify = modify;
    m_save = save;
    m_cancel = cancel;
    setState(m_state);
}

void RowEditor::setState(State s)
{
    m_state = s;
    if (s == State::Browse)
        m_row = -1;
    const bool browsing = s == State::Browse;
    for (QAbstractButton *b : {m_append.data(), m_modify.data()})
        if (b)
            b->setEnabled(browsing);
    for (QAbstractButton *b : {m_save.data(), m_cancel.data()})
        if (b)
            b->setEnabled(!browsing);
    emit stateChanged();
}

bool RowEditor::isModified() const
{
    if (m_state == State::Insert)
        return true;
    if (m_state != State::Edit || m_row < 0)
        return false;
    for (int f = 0; f < m_table->fieldCount() && f < m_saved.size(); ++f)
        if (!m_table->isCalculated(f) && m_table->value(m_row, f) != m_saved.at(f))
            return true;
    return false;
}

bool RowEditor::Edit()
{
    if (editing())
        return true;
    const int row = m_grid->currentRow();
    if (row < 0 || m_table->rows() == 0)
        return false;
    m_row = row;
    m_saved.clear();
    for (int f = 0; f < m_table->fieldCount(); ++f)
        m_saved << m_table->value(row, f);
    setState(State::Edit);
    return true;
}

void RowEditor::Append()
{
    if (editing() && !Post())
        return;
    m_moving = true;
    const int row = m_table->appendRow();
    if (initRow)
        initRow(row);
    m_row = row;
    m_saved.clear();
    m_grid->setCurrentRow(row);
    m_moving = false;
    setState(State::Insert);
    m_row = row;
}

bool RowEditor::Post()
{
    commitTyped();
    if (!editing())
        return true;
    const int row = m_row;
    const QString original = m_state == State::Insert ? QString() : m_saved.value(m_table->fieldIndex(m_key)).toString();
    const CheckResult r = CheckedRun(m_form, [&](const Answers &) { return store(row, original); }, focusFields);
    if (!r.ok())
        return false;
    const QString key = m_table->text(row, m_key);
    setState(State::Browse);
    Refresh(key);
    return true;
}

void RowEditor::Cancel()
{
    if (m_state == State::Insert) {
        const int row = m_row;
        setState(State::Browse);
        m_moving = true;
        m_table->removeRow(row);
        m_moving = false;
        m_grid->setCurrentRow(qMin(row, m_table->rows() - 1));
        return;
    }
    if (m_state == State::Edit) {
        for (int f = 0; f < m_table->fieldCount() && f < m_saved.size(); ++f)
            if (!m_table->isCalculated(f))
                m_table->setValue(m_row, f, m_saved.at(f));
        setState(State::Browse);
    }
}

void RowEditor::Refresh(const QString &key)
{
    m_moving = true;
    if (reload)
        reload();
    int at = 0;
    for (int r = 0; r < m_table->rows(); ++r)
        if (m_table->text(r, m_key) == key) {
            at = r;
            break;
        }
    if (m_table->rows() > 0)
        m_grid->setCurrentRow(at);
    m_moving = false;
    setState(State::Browse);
}

bool RowEditor::MayClose()
{
    commitTyped();
    if (!isModified()) {
        Cancel();
        return true;
    }
    if (!Msg::Ask(QStringLiteral("数据已修改，是否保存？"), m_form)) {
        Cancel();
        return true;
    }
    return Post();
}

void RowEditor::commitTyped()
{
    // A value still in a cell editor reaches its row (starting the edit) before the row is
    // stored or the page asks about changes.
    if (m_grid)
        m_grid->closeCellEditor(true);
}

void RowEditor::currentRowChanged(int row)
{
    // Leaving the edited row stores it, as a data set posts when its cursor moves; a refused
    // store brings the user back to the row.
    if (m_moving || !editing() || row == m_row || !m_table || !m_grid)
        return;
    const int edited = m_row;
    m_moving = true;
    m_grid->setCurrentRow(edited);
    m_moving = false;
    Post();
}

void RowEditor::DeleteCurrent(const std::function<CheckResult(const QString &key, const Answers &yes)> &remove)
{
    if (m_state == State::Insert) {
        Cancel(); // the new row was never stored
        return;
    }
    Cancel();
    const int row = m_grid->currentRow();
    if (m_table->rows() == 0 || row < 0)
        return;
    const QString key = m_table->text(row, m_key);
    if (!CheckedRun(m_form, [&](const Answers &yes) { return remove(key, yes); }).ok())
        return;
    Refresh(QString());
    if (m_table->rows() > 0)
        m_grid->setCurrentRow(qMin(row, m_table->rows() - 1));
}

void AddEditButtons(QWidget *parent, QHBoxLayout *bar, QPushButton *&append, QPushButton *&modify,
                    QPushButton *&remove, QPushButton *&save, QPushButton *&cancel, QPushButton **exit)
{
    append = ToolButton(QStringLiteral("添加"), "btnAppend", parent, bar);
    modify = ToolButton(QStringLiteral("修改"), "btnMdy", parent, bar);
    remove = ToolButton(QStringLiteral("删除"), "btnDel", parent, bar);
    save = ToolButton(QStringLiteral("保存"), "btnSave", parent, bar);
    cancel = ToolButton(QStringLiteral("取消"), "btnCancel", parent, bar);
    if (exit)
        *exit = ToolButton(QStringLiteral("退出"), "btnExit", parent, bar);
}

bool RowEditor::Changes(int row, int field, const QVariant &value) const
{
    const QVariant now = m_table->value(row, field);
    if (m_table->isNumeric(field))
        return now.isNull() != value.isNull() || now.toDouble() != value.toDouble();
    return now.toString() != value.toString();
}

bool RowEditor::EnterInGrid()
{
    QWidget *f = QApplication::focusWidget();
    if (!f || !(f == m_grid || m_grid->isAncestorOf(f)))
        return false;
    const QModelIndex at = m_grid->currentIndex();
    if (!at.isValid())
        return true;
    for (int c = at.column() + 1; c < m_grid->columnCount(); ++c)
        if (m_grid->isColumnVisible(c) && m_grid->column(c).editable) {
            m_grid->setCurrentIndex(at.sibling(at.row(), c)); // stores an open cell editor
            m_grid->setFocus();
            return true;
        }
    m_grid->setCurrentIndex(at.sibling(at.row(), 0)); // stores an open cell editor
    m_grid->setFocus();
    Post();
    return true;
}
