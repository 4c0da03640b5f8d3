/*
 * Keeps one RecordEdit state in step with a RecordTable row shown in a DataGrid. m_row holds the
 * edited row only while editing, and showState resets it to -1. m_moving marks moves of the
 * current row made by this class (append, remove, refresh, refusal focus), so that only moves by
 * the user make currentRowChanged store the row. Post runs the screen's store callback through
 * RecordEdit::Store, then Refresh reloads and finds the row again by its key. store, and reload if
 * rows must be read again, have to be set before Post.
 */
#include "RowEditor.h"

#include "CheckedRun.h"
#include "CoreCall.h"
#include "DataGrid.h"
#include "MasterScreen.h"
#include "RecordTable.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>

RowEditor::RowEditor(RecordTable *table, DataGrid *grid, const QString &key, QWidget *form)
    : QObject(form), m_table(table), m_grid(grid), m_key(key), m_form(form)
{
    // A move to another row while editing stores the edited row first.
    connect(grid, &DataGrid::currentRowChanged, this, &RowEditor::currentRowChanged);
}

void RowEditor::setButtons(QAbstractButton *append, QAbstractButton *modify, QAbstractButton *save,
                           QAbstractButton *cancel)
{
    m_append = append;
    m_modify = modify;
    m_save = save;
    m_cancel = cancel;
    showState();
}

void RowEditor::wireGridButtons(QAbstractButton *append, QAbstractButton *modify, QAbstractButton *save,
                                QAbstractButton *cancel)
{
    setButtons(append, modify, save, cancel);
    connect(append, &QAbstractButton::clicked, this, [this] {
        Append();
        if (m_grid) {
            // Append has made the new row current; this makes its first cell the current index.
            m_grid->setCurrentIndex(m_grid->model()->index(m_grid->currentRow(), 0));
            m_grid->setFocus();
        }
    });
    connect(modify, &QAbstractButton::clicked, this, [this] {
        Edit();
        if (m_grid)
            m_grid->setFocus();
    });
    connect(save, &QAbstractButton::clicked, this, [this] { Post(); });
    connect(cancel, &QAbstractButton::clicked, this, [this] { Cancel(); });
}

void RowEditor::showState()
{
    // Outside editing m_row means nothing; -1 makes isModified false and gives MayClose an empty
    // list.
    if (!m_edit.editing())
        m_row = -1;
    const bool browsing = !m_edit.editing();
    for (QAbstractButton *b : {m_append.data(), m_modify.data()})
        if (b)
            b->setEnabled(browsing);
    for (QAbstractButton *b : {m_save.data(), m_cancel.data()})
        if (b)
            b->setEnabled(!browsing);
    emit stateChanged();
}

QVariantList RowEditor::values(int row) const
{
    QVariantList v;
    // With three fields where field 2 is calculated, the result is {v0, v1, null}.
    for (int f = 0; f < m_table->fieldCount(); ++f)
        v << (m_table->isCalculated(f) ? QVariant() : m_table->value(row, f));
    return v;
}

bool RowEditor::isModified() const
{
    return m_row >= 0 && m_edit.IsModified(values(m_row));
}

bool RowEditor::Edit()
{
    if (editing())
        return true;
    const int row = m_grid->currentRow();
    // The row's current values become the snapshot that Cancel restores and that Post reads the
    // original key from.
    if (row < 0 || m_table->rows() == 0 || !m_edit.Edit(values(row)))
        return false;
    m_row = row;
    showState();
    return true;
}

void RowEditor::Append()
{
    // A pending edit is stored first; if it is refused, the user stays on it and no row is added.
    if (editing() && !Post())
        return;
    // Set while the new row is made current, so the move is not taken as the user leaving a row.
    m_moving = true;
    const int row = m_table->appendRow();
    if (initRow)
        initRow(row);
    m_grid->setCurrentRow(row);
    m_moving = false;
    m_edit.Insert();
    m_row = row;
    showState();
}

bool RowEditor::Post()
{
    // A value still in a cell editor may start an edit, so it is committed before editing() is
    // checked.
    commitTyped();
    if (!editing())
        return true;
    // Copied because showState resets m_row.
    const int row = m_row;
    // If the snapshot has no such field, QList::value gives a null variant and the key is empty.
    const QString original = m_edit.stored().value(m_table->fieldIndex(m_key)).toString();
    CheckResult r = CheckResult::Refuse(QString());
    if (!CoreCall(
            m_form,
            [&] {
                // The mode and answers are not passed on; store gets only the row and its original
                // key.
                r = m_edit.Store([&](EditMode, const Answers &) { return store(row, original); }, ScreenPrompt(m_form));
            },
            QStringLiteral("保存失败")))
        return false;
    if (!r.ok()) {
        focusRefused(r);
        return false;
    }
    // Read before Refresh because a reload can reorder the rows. For example, "B02" saved in row 5
    // may come back as row 1, and Refresh finds it by this key.
    const QString key = m_table->text(row, m_key);
    showState();
    Refresh(key);
    return true;
}

void RowEditor::focusRefused(const CheckResult &r)
{
    // Stops when ShowRefused has placed the focus through focusFields; only a Refused status goes
    // on to a grid cell.
    if (ShowRefused(m_form, r, focusFields) || !m_grid || r.status != CheckResult::Refused)
        return;
    const int column = m_grid->columnOf(r.focusField);
    if (column < 0 || m_row < 0)
        return;
    m_moving = true;
    m_grid->setCurrentIndex(m_grid->model()->index(m_row, column));
    m_moving = false;
    m_grid->setFocus(Qt::OtherFocusReason);
}

void RowEditor::Cancel()
{
    const State was = m_edit.state();
    const int row = m_row;
    const QVariantList stored = m_edit.Cancel();
    // For an insert, showState clears m_row before the row is removed. Removing row 7 of 8 leaves
    // 7 rows, and the current row becomes qMin(7, 6) = 6; an empty table gives -1.
    if (was == State::Insert) {
        showState();
        m_moving = true;
        m_table->removeRow(row);
        m_moving = false;
        m_grid->setCurrentRow(qMin(row, m_table->rows() - 1));
        return;
    }
    if (was == State::Edit) {
        // For an edit, the snapshot is written back field by field, skipping calculated fields and
        // stopping at the shorter of the two lengths.
        for (int f = 0; f < m_table->fieldCount() && f < stored.size(); ++f)
            if (!m_table->isCalculated(f))
                m_table->setValue(row, f, stored.at(f));
        showState();
    }
}

void RowEditor::Refresh(const QString &key)
{
    m_moving = true;
    // A failed reload is shown by CoreCall, and the rows already in the table are kept.
    if (reload)
        CoreCall(m_form, reload);
    // If no row has the key, the first row becomes current.
    int at = 0;
    for (int r = 0; r < m_table->rows(); ++r)
        if (m_table->text(r, m_key) == key) {
            at = r;
            break;
        }
    if (m_table->rows() > 0)
        m_grid->setCurrentRow(at);
    m_moving = false;
    m_edit.Cancel(); // the rows were read again: nothing is being edited
    showState();
}

bool RowEditor::MayClose()
{
    commitTyped();
    return m_edit.MayClose(
        m_row < 0 ? QVariantList() : values(m_row), ScreenPrompt(m_form), [this] { return Post(); },
        [this] { Cancel(); });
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
    if (state() == State::Insert) {
        Cancel(); // the new row was never stored
        return;
    }
    // A pending change to a stored row is discarded rather than stored before the removal.
    Cancel();
    const int row = m_grid->currentRow();
    if (m_table->rows() == 0 || row < 0)
        return;
    const QString key = m_table->text(row, m_key);
    bool removed = false;
    // removed is true only when CheckedRun's result is ok; an error thrown inside is shown by
    // CoreCall.
    CoreCall(m_form, [&] { removed = CheckedRun(m_form, [&](const Answers &yes) { return remove(key, yes); }).ok(); });
    if (!removed)
        return;
    Refresh(QString());
    if (m_table->rows() > 0)
        m_grid->setCurrentRow(qMin(row, m_table->rows() - 1));
}

void AddEditButtons(QWidget *parent, QHBoxLayout *bar, QPushButton *&append, QPushButton *&modify, QPushButton *&remove,
                    QPushButton *&save, QPushButton *&cancel, QPushButton **exit)
{
    append = ToolButton(QStringLiteral("添加"), "btnAppend", parent, bar);
    modify = ToolButton(QStringLiteral("修改"), "btnMdy", parent, bar);
    remove = ToolButton(QStringLiteral("删除"), "btnDel", parent, bar);
    save = ToolButton(QStringLiteral("保存"), "btnSave", parent, bar);
    cancel = ToolButton(QStringLiteral("取消"), "btnCancel", parent, bar);
    // exit is a pointer so callers without an exit button can leave it null.
    if (exit)
        *exit = ToolButton(QStringLiteral("退出"), "btnExit", parent, bar);
}

bool RowEditor::Changes(int row, int field, const QVariant &value) const
{
    const QVariant now = m_table->value(row, field);
    // A null value and 0 differ, while "1.50" and 1.5 are equal because both read as 1.5.
    if (m_table->isNumeric(field))
        return now.isNull() != value.isNull() || now.toDouble() != value.toDouble();
    // Null and an empty string both read as "" and count as equal.
    return now.toString() != value.toString();
}

bool RowEditor::EnterInGrid()
{
    QWidget *f = QApplication::focusWidget();
    // Focus outside the grid returns false so the caller handles Enter itself.
    if (!f || !(f == m_grid || m_grid->isAncestorOf(f)))
        return false;
    const QModelIndex at = m_grid->currentIndex();
    // With no current cell, Enter is consumed and nothing moves.
    if (!at.isValid())
        return true;
    // Scans to the right for the next visible editable column. From column 1, with column 2 hidden
    // and column 3 editable, the focus goes to column 3.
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
