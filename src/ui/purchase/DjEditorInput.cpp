// The editor page's buttons and what the clerk types: header boxes, the line grid's cells,
// Enter and F2, and the pickers they open.

#include "DjEditor.h"

#include "CoreCall.h"
#include "DataGrid.h"
#include "SelGoods.h"
#include "SelSeller.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <optional>

// ---- buttons -------------------------------------------------------------------------------

void TfrmDjEditor::StartNewDocument()
{
    btnAppendClick();
}

void TfrmDjEditor::btnAppendClick()
{
    if (!m_ed->buttons().append)
        return;
    m_ed->append();
    // One empty line waits in the grid (dropped again if it stays untouched).
    m_ed->addLine();
    m_curRow = -1; // another document: from the goods code of its first line
    showAll();
    if (m_edtSeller)
        m_edtSeller->setFocus();
    else
        m_edtMm->setFocus();
}

void TfrmDjEditor::btnMdyClick()
{
    if (m_ed->modify())
        applyEditState();
}

void TfrmDjEditor::btnSaveClick()
{
    if (!m_ed->buttons().save || !commitInput())
        return;
    const auto result = m_ed->save();
    showAll();
    if (result == DocumentEditor::SaveResult::Saved)
        return;
    // The refused save dropped the untouched lines: one waits again for the keyboard.
    ensureLine();
    if (m_curRow >= 0)
        m_grid->setFocus();
}

// A document being edited always has a line for the keyboard to reach.
void TfrmDjEditor::ensureLine()
{
    if (m_ed->buttons().addLine && m_ed->lines().isEmpty())
        btnDAddClick();
}

bool TfrmDjEditor::OpenDocument(qint64 pid)
{
    if (pid == 0 || (m_ed->buttons().editable && !CanClosePage()))
        return false;
    m_ed->loadDocument(pid);
    showDocument();
    return true;
}

bool TfrmDjEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid && event->type() == QEvent::FocusIn && !m_filling)
        CoreCall(this, [this] { ensureLine(); });
    return TfrmInBase::eventFilter(watched, event);
}

void TfrmDjEditor::btnCancelClick()
{
    if (!m_ed->buttons().cancel)
        return;
    closeCellEditor(false);
    m_ed->cancel();
    showDocument();
}

void TfrmDjEditor::btnListClick()
{
    if (!m_ed->buttons().list)
        return;
    const qint64 pid = chooseDocument();
    if (pid == 0)
        return;
    m_ed->loadDocument(pid);
    showDocument();
}

void TfrmDjEditor::btnZfClick()
{
    if (!m_ed->buttons().voidDoc)
        return;
    m_ed->voidDocument();
    showDocument();
}

void TfrmDjEditor::btnHcClick()
{
    if (!m_ed->buttons().reverse)
        return;
    m_ed->reverseDocument();
    showDocument();
}

void TfrmDjEditor::btnDAddClick()
{
    if (!m_ed->buttons().addLine || !closeCellEditor(true))
        return;
    const int row = m_ed->addLine();
    if (row < 0) {
        showLines();
        return;
    }
    m_curRow = row;
    m_filling = true;
    showLines();
    m_grid->setCurrentIndex(m_grid->model()->index(row, ColSpno));
    m_filling = false;
    m_grid->setFocus();
}

void TfrmDjEditor::btnDDelClick()
{
    const int row = m_grid->currentRow();
    if (!m_ed->buttons().delLine || row < 0)
        return;
    // What is being typed waits for the answer: it goes with a deleted line, and a line that
    // stays gets it back in its cell.
    const QModelIndex at = m_grid->currentIndex();
    const auto *open = qobject_cast<QLineEdit *>(m_grid->indexWidget(at));
    const std::optional<QString> typed = open ? std::optional<QString>(open->text()) : std::nullopt;
    closeCellEditor(false);
    if (!m_ed->deleteLine(row)) {
        if (typed && m_ed->buttons().editable) {
            m_grid->setFocus();
            m_grid->edit(at);
            if (auto *cell = qobject_cast<QLineEdit *>(m_grid->indexWidget(at)))
                cell->setText(*typed);
        }
        return;
    }
    m_curRow = qMin(row, int(m_ed->lines().size()) - 1);
    showLines();
    showTotals();
}

bool TfrmDjEditor::CanClosePage()
{
    commitInput();
    const bool ok = m_ed->canClose();
    showAll();
    return ok;
}

// ---- input ---------------------------------------------------------------------------------

QDate TfrmDjEditor::typedDate() const
{
    return QDate::fromString(m_edtDt->text(), QLatin1String(DateFormat));
}

// Before an action that stores, whatever is still being typed reaches the document.
bool TfrmDjEditor::commitInput()
{
    if (!m_ed->buttons().editable)
        return true;
    if (!closeCellEditor(true))
        return false;
    const DocHeader &h = m_ed->header();
    if (typedDate() != h.djdate)
        m_ed->setDate(typedDate()); // an emptied or impossible date is refused by the save
    if (m_edtMm->text() != h.mm)
        m_ed->setMemo(m_edtMm->text());
    if (m_edtSeller && m_edtSeller->isModified())
        sellerEntered();
    return true;
}

// Ends an open cell edit, storing what was typed (commit) or dropping it.
bool TfrmDjEditor::closeCellEditor(bool commit)
{
    if (m_grid->closeCellEditor(commit))
        runPendingPick();
    return true;
}

// Every cell edit goes to the editor, which recomputes the line; the grid then shows the
// editor's line (so the table itself never stores the typed value).
bool TfrmDjEditor::lineEdited(int row, int field, QVariant &value)
{
    if (row < 0 || row >= m_ed->lines().size())
        return false;
    // A number cell opened and left as it was changes nothing (a waiting line shows no number
    // and would otherwise take 0).
    if ((field == ColSl || field == ColPrice) && value == m_lines.value(row, field))
        return false;
    switch (field) {
    case ColSpno:
        goodsEntered(row, value.toString());
        break;
    case ColSl:
        m_ed->setLineQuantity(row, value.toDouble());
        break;
    case ColPrice:
        m_ed->setLinePrice(row, value.toDouble());
        break;
    default:
        return false;
    }
    if (row < m_ed->lines().size())
        showLine(row);
    showTotals();
    applyEditState();
    return false;
}

void TfrmDjEditor::goodsEntered(int row, const QString &text)
{
    switch (m_ed->enterGoodsText(row, text)) {
    case DocumentEditor::Entry::OpenPicker:
        m_pick = {row, QString()};
        break;
    case DocumentEditor::Entry::PickWithText:
        m_pick = {row, text.trimmed()};
        break;
    default:
        return;
    }
    // The picker opens once the cell edit has ended.
    QTimer::singleShot(0, this, &TfrmDjEditor::runPendingPick);
}

void TfrmDjEditor::runPendingPick()
{
    if (m_pick.row < 0)
        return;
    const PendingPick p = m_pick;
    m_pick = PendingPick();
    pickGoods(p.row, p.text);
}

void TfrmDjEditor::pickGoods(int row, const QString &text)
{
    QString spno;
    if (!TfrmSelGoods::Pick(this, text, &spno) || row >= m_ed->lines().size())
        return;
    m_ed->setLineGoods(row, spno);
    showLine(row);
    showTotals();
    applyEditState();
}

// The column button or F2 in the goods column.
void TfrmDjEditor::goodsButtonClick()
{
    const QModelIndex cur = m_grid->currentIndex();
    if (!m_ed->buttons().editable || !cur.isValid() || cur.column() != ColSpno)
        return;
    closeCellEditor(false);
    pickGoods(cur.row(), QString());
    m_grid->setFocus();
}

// Enter in the grid acts as Tab over the cells a clerk fills: goods, quantity, price, then
// the goods of the next line (a new one after the last).
void TfrmDjEditor::moveToNextCell()
{
    const QModelIndex cur = m_grid->currentIndex();
    if (!cur.isValid())
        return;
    for (const int c : EditableCols)
        if (c > cur.column()) {
            m_grid->setCurrentIndex(m_grid->model()->index(cur.row(), c));
            return;
        }
    if (cur.row() + 1 < m_lines.rows())
        m_grid->setCurrentIndex(m_grid->model()->index(cur.row() + 1, ColSpno));
    else
        btnDAddClick();
}

void TfrmDjEditor::gridRowChanged(int row)
{
    if (m_filling)
        return;
    const int prev = m_curRow;
    m_curRow = row;
    if (prev < 0 || prev == row || prev >= m_ed->lines().size())
        return;
    const auto before = m_ed->lines().size();
    if (!m_ed->postLine(prev)) {
        // The line stays current until it is put right (or deleted).
        m_curRow = prev;
        QTimer::singleShot(0, this, [this, prev] {
            m_filling = true;
            m_grid->setCurrentRow(prev);
            m_filling = false;
        });
        return;
    }
    if (m_ed->lines().size() != before) { // an untouched new line was dropped
        m_curRow = row > prev ? row - 1 : row;
        showLines();
    }
}

bool TfrmDjEditor::sellerEntered()
{
    const QString text = m_edtSeller->text();
    if (!text.trimmed().isEmpty() && !m_edtSeller->isModified())
        return false; // the box still shows the vendor held
    bool stay = false;
    switch (m_ed->enterSellerText(text)) {
    case DocumentEditor::Entry::OpenPicker:
        stay = pickSeller(QString());
        break;
    case DocumentEditor::Entry::PickWithText:
        m_edtSeller->clear();
        stay = pickSeller(text.trimmed());
        break;
    case DocumentEditor::Entry::NoMatch:
        stay = true;
        break;
    default:
        break;
    }
    showHeader();
    return stay;
}

bool TfrmDjEditor::pickSeller(const QString &text)
{
    if (!m_ed->buttons().editable)
        return false;
    QString code, name;
    const bool picked = TfrmSelSeller::Pick(this, text, &code, &name) && m_ed->setSeller(code);
    showHeader();
    // After a pick the clerk goes on with the memo (the window may get its focus back from the
    // desktop only later: it then returns to the memo too).
    if (picked)
        m_edtMm->setFocus(Qt::OtherFocusReason);
    return picked;
}

bool TfrmDjEditor::FormKeyDown(QKeyEvent *e)
{
    bool used = false;
    CoreCall(this, [&] { used = keyDown(e); });
    return used;
}

bool TfrmDjEditor::keyDown(QKeyEvent *e)
{
    QWidget *focus = QApplication::focusWidget();
    const bool inGrid = focus && (focus == m_grid || m_grid->isAncestorOf(focus));
    const bool enter = (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && e->modifiers() == Qt::NoModifier;
    if (m_edtSeller && focus == m_edtSeller && enter && m_ed->buttons().editable)
        return sellerEntered(); // else Enter moves on
    if (!inGrid)
        return false;
    // Any key in an empty grid finds a line there (and goes on to it).
    ensureLine();
    const QModelIndex cur = m_grid->currentIndex();
    if (e->key() == Qt::Key_F2 && e->modifiers() == Qt::NoModifier) {
        goodsButtonClick();
        return true;
    }
    if (!enter || !cur.isValid() || !m_ed->buttons().editable)
        return false;
    const bool editing = m_grid->indexWidget(cur) != nullptr;
    closeCellEditor(true);
    if (cur.column() == ColSpno && !editing && cur.row() < m_ed->lines().size() &&
        m_ed->lines().at(cur.row()).spno.isEmpty())
        pickGoods(cur.row(), QString());
    moveToNextCell();
    return true;
}
