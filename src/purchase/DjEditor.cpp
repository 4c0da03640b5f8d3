/*
 * A document screen that holds no document rules itself: a DocumentEditor (m_ed) owns the header
 * and lines, the screen copies them into the table m_lines that the DataGrid shows, and it sends
 * every typed change back to m_ed before showing the result again. Buttons and read-only states
 * come from m_ed->buttons(), and each handler checks the same flag again before acting. Cell edits
 * reach the editor through the table's edit hook (lineEdited). Goods pickers are deferred to a
 * zero-delay timer so they open after the cell edit ends. m_filling marks moves of the current
 * cell made by the screen itself, so gridRowChanged does not post a line for them.
 */
#include "DjEditor.h"

#include "DataGrid.h"
#include "KeyPreview.h"
#include "Messages.h"
#include "MyFun.h"
#include "NumberEdit.h"
#include "SelGoods.h"
#include "SelSeller.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The values index both the fields given to m_lines and the grid columns, so all three orders must
// stay the same.
enum Col { ColSpno, ColName, ColModal, ColUnit, ColSl, ColPrice, ColJe, ColKc };
// Kept in ascending order: moveToNextCell takes the first entry greater than the current column.
const int EditableCols[] = {ColSpno, ColSl, ColPrice};

// The goods cell: a text box with the picker button inside (the column's lookup button).
class GoodsCellDelegate : public QStyledItemDelegate {
public:
    GoodsCellDelegate(QObject *parent, std::function<void()> button)
        : QStyledItemDelegate(parent), m_button(std::move(button))
    {
    }
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *e = new QLineEdit(parent);
        e->setObjectName(QStringLiteral("edtGoodsCell"));
        QAction *a = e->addAction(e->style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                  QLineEdit::TrailingPosition);
        a->setObjectName(QStringLiteral("btnGoodsCell"));
        a->setToolTip(QStringLiteral("选择商品(F2)"));
        // The callback is copied into the lambda and run from a zero-delay timer, so the picker
        // opens after the click inside the cell editor has finished.
        QObject::connect(a, &QAction::triggered, e, [f = m_button] { QTimer::singleShot(0, f); });
        return e;
    }

private:
    std::function<void()> m_button;
};

// Quantities and prices are typed with up to four decimals, whatever the shown format.
class NumberCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        // Four decimals whatever the column's display format, e.g. a price shown as "0.00" can
        // still be typed as 1.2345.
        return new NumberEdit(4, parent);
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        static_cast<NumberEdit *>(editor)->setVariant(index.data(Qt::EditRole));
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        // The typed value goes to the model as a QVariant in EditRole, where the table's edit hook
        // takes it over.
        model->setData(index, static_cast<NumberEdit *>(editor)->variant(), Qt::EditRole);
    }
};

// "当前库存" in grey.
class GreyDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Only the text colour is changed; everything else comes from the base style option.
        option->palette.setColor(QPalette::Text, Qt::gray);
    }
};

QLineEdit *readOnlyBox(const char *name, int width, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(true);
    // NoFocus keeps these boxes out of the Tab and Enter walk through the fields.
    e->setFocusPolicy(Qt::NoFocus);
    e->setFixedWidth(width);
    return e;
}

// Used both to show and to parse the date, and matches the box's input mask "0000-00-00".
const QString DateFormat = QStringLiteral("yyyy-MM-dd");

} // namespace

TfrmDjEditor::TfrmDjEditor(const QString &djtype, const QString &title, QWidget *parent)
    : TfrmInBase(parent), m_ed(std::make_unique<DocumentEditor>(djtype))
{
    // The editor reports through these callbacks: Info and Refuse get their own message boxes, any
    // other kind is shown as an error, and a question returns the answer from Msg::Ask.
    m_ed->setPrompts(
        [this](NoticeKind k, const QString &t) {
            if (k == NoticeKind::Info)
                Msg::Info(t, this);
            else if (k == NoticeKind::Refuse)
                Msg::Refuse(t, this);
            else
                Msg::Error(t, this);
        },
        [this](const QString &q) { return Msg::Ask(q, this); });

    // This order defines the field numbers that Col and showLine's values array rely on.
    m_lines.setFields({{QStringLiteral("spno"), FieldType::Text},
                       {QStringLiteral("_spname"), FieldType::Text},
                       {QStringLiteral("_spmodal"), FieldType::Text},
                       {QStringLiteral("_spdw"), FieldType::Text},
                       {QStringLiteral("sl"), FieldType::Float},
                       {QStringLiteral("price"), FieldType::Float},
                       {QStringLiteral("je"), FieldType::Float},
                       {QStringLiteral("_kc"), FieldType::Float}});
    // Only goods, quantity and price accept typing; the other fields are filled from the editor's
    // line.
    for (const int f : EditableCols)
        m_lines.setEditable(f, true);
    // Every edit of an editable cell passes through lineEdited, which decides what the row shows
    // afterwards.
    m_lines.setEditHook([this](int row, int field, QVariant &v) { return lineEdited(row, field, v); });
    m_lines.setOpen(true);

    buildScreen(title);
    // Enter outside the grid moves to the next field; FormKeyDown takes Enter in the grid and in
    // the vendor box first.
    keyPreview()->setEnterMovesOn(true);
    showAll();
}

TfrmDjEditor::~TfrmDjEditor()
{
    delete m_grid; // before the lines it shows
}

QPushButton *TfrmDjEditor::addButton(const char *name, const QString &text)
{
    auto *b = new QPushButton(text, this);
    b->setObjectName(QLatin1String(name));
    // NoFocus means a click on a button does not take the focus away from a cell or field still
    // being typed in.
    b->setFocusPolicy(Qt::NoFocus);
    b->setMinimumWidth(76);
    return b;
}

void TfrmDjEditor::buildScreen(const QString &title)
{
    auto *root = new QVBoxLayout(this);

    auto *bar = new QHBoxLayout;
    m_btnList = addButton("btnList", QStringLiteral("单据列表"));
    m_btnAppend = addButton("btnAppend", QStringLiteral("增加"));
    m_btnMdy = addButton("btnMdy", QStringLiteral("修改"));
    m_btnSave = addButton("btnSave", QStringLiteral("保存"));
    m_btnCancel = addButton("btnCancel", QStringLiteral("取消"));
    m_btnZf = addButton("btnZf", QStringLiteral("作废"));
    m_btnHc = addButton("btnHc", QStringLiteral("红冲"));
    m_btnDAdd = addButton("btnDAdd", QStringLiteral("增行"));
    m_btnDDel = addButton("btnDDel", QStringLiteral("删行"));
    // The document actions come first; the two line actions follow after a separator.
    for (QPushButton *b : {m_btnList, m_btnAppend, m_btnMdy, m_btnSave, m_btnCancel, m_btnZf, m_btnHc})
        bar->addWidget(b);
    auto *sep = new QFrame(this);
    sep->setFrameShape(QFrame::VLine);
    sep->setFrameShadow(QFrame::Sunken);
    bar->addWidget(sep);
    bar->addWidget(m_btnDAdd);
    bar->addWidget(m_btnDDel);
    bar->addStretch();
    root->addLayout(bar);
    connect(m_btnList, &QPushButton::clicked, this, &TfrmDjEditor::btnListClick);
    connect(m_btnAppend, &QPushButton::clicked, this, &TfrmDjEditor::btnAppendClick);
    connect(m_btnMdy, &QPushButton::clicked, this, &TfrmDjEditor::btnMdyClick);
    connect(m_btnSave, &QPushButton::clicked, this, &TfrmDjEditor::btnSaveClick);
    connect(m_btnCancel, &QPushButton::clicked, this, &TfrmDjEditor::btnCancelClick);
    connect(m_btnZf, &QPushButton::clicked, this, &TfrmDjEditor::btnZfClick);
    connect(m_btnHc, &QPushButton::clicked, this, &TfrmDjEditor::btnHcClick);
    connect(m_btnDAdd, &QPushButton::clicked, this, &TfrmDjEditor::btnDAddClick);
    connect(m_btnDDel, &QPushButton::clicked, this, &TfrmDjEditor::btnDDelClick);

    // Title bar: the caption in the middle, the number on the right.
    auto *pnlTitle = new QFrame(this);
    pnlTitle->setObjectName(QStringLiteral("pnlTitle"));
    auto *tl = new QHBoxLayout(pnlTitle);
    m_lblVoided = new QLabel(QStringLiteral("已作废"), pnlTitle);
    m_lblVoided->setObjectName(QStringLiteral("lblVoided"));
    m_lblVoided->setStyleSheet(QStringLiteral("color: #c00000; font-size: 20px; font-weight: bold;"
                                              " border: 2px solid #c00000; padding: 0 6px;"));
    QSizePolicy keep = m_lblVoided->sizePolicy();
    keep.setRetainSizeWhenHidden(true); // the title stays in place whether it shows or not
    m_lblVoided->setSizePolicy(keep);
    m_lblVoided->hide();
    m_title = new QLabel(title, pnlTitle);
    m_title->setObjectName(QStringLiteral("lblTitle"));
    QFont tf = m_title->font();
    tf.setPixelSize(26);
    tf.setBold(true);
    tf.setUnderline(true);
    m_title->setFont(tf);
    m_edtDjNo = readOnlyBox("edtDjNo", 150, pnlTitle);
    tl->addWidget(m_lblVoided);
    tl->addStretch();
    tl->addWidget(m_title);
    tl->addStretch();
    tl->addWidget(new QLabel(QStringLiteral("单据编号"), pnlTitle));
    tl->addWidget(m_edtDjNo);
    root->addWidget(pnlTitle);

    auto *head = new QHBoxLayout;
    m_edtDt = new QLineEdit(this);
    m_edtDt->setObjectName(QStringLiteral("edtDt"));
    // A digit is not required in each place, so a partly typed date fails to parse and typedDate
    // returns an invalid date.
    m_edtDt->setInputMask(QStringLiteral("0000-00-00;_"));
    m_edtDt->setFixedWidth(110);
    head->addWidget(new QLabel(QStringLiteral("单据日期"), this));
    head->addWidget(m_edtDt);
    // A stocktake has no vendor, so m_edtSeller and m_sellerButton are only created here and every
    // later use checks m_edtSeller first.
    if (!m_ed->isStocktake()) {
        m_edtSeller = new QLineEdit(this);
        m_edtSeller->setObjectName(QStringLiteral("edtSeller"));
        m_edtSeller->setFixedWidth(220);
        m_sellerButton = m_edtSeller->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                                QLineEdit::TrailingPosition);
        m_sellerButton->setObjectName(QStringLiteral("btnSeller"));
        // The button opens the vendor picker with no search text.
        connect(m_sellerButton, &QAction::triggered, this, [this] { pickSeller(QString()); });
        head->addSpacing(12);
        head->addWidget(new QLabel(QStringLiteral("厂  商"), this));
        head->addWidget(m_edtSeller);
    }
    m_edtMm = new QLineEdit(this);
    m_edtMm->setObjectName(QStringLiteral("edtMm"));
    m_edtMm->setMinimumWidth(200);
    head->addSpacing(12);
    head->addWidget(new QLabel(QStringLiteral("摘  要"), this));
    head->addWidget(m_edtMm, 1);
    auto *hint = new QLabel(QStringLiteral("输入商品编码、名称、型号、简码或条码回车；F2选择"), this);
    hint->setStyleSheet(QStringLiteral("color: #0000c0;"));
    head->addSpacing(12);
    head->addWidget(hint);
    root->addLayout(head);

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setColumns({GridColumn(QStringLiteral("spno"), QStringLiteral("商品编码"), 120).editing(),
                        GridColumn(QStringLiteral("_spname"), QStringLiteral("商品名称"), 200),
                        GridColumn(QStringLiteral("_spmodal"), QStringLiteral("商品型号"), 120),
                        GridColumn(QStringLiteral("_spdw"), QStringLiteral("商品单位"), 80),
                        GridColumn(QStringLiteral("sl"), QStringLiteral("数量"), 80).editing().sumFooter(),
                        GridColumn(QStringLiteral("price"), QStringLiteral("进货单价"), 80, QStringLiteral("0.00")).editing(),
                        GridColumn(QStringLiteral("je"), QStringLiteral("金额"), 100, QStringLiteral("0.00")).sumFooter(),
                        GridColumn(QStringLiteral("_kc"), QStringLiteral("当前库存"), 80)});
    m_grid->setTable(&m_lines);
    m_grid->setDefaultRowHeight(25);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    // The delegate's callback runs goodsButtonClick, the same path as F2.
    m_grid->setItemDelegateForColumn(ColSpno, new GoodsCellDelegate(m_grid, [this] { goodsButtonClick(); }));
    m_grid->setItemDelegateForColumn(ColKc, new GreyDelegate(m_grid));
    for (const int c : {ColSl, ColPrice})
        m_grid->setItemDelegateForColumn(c, new NumberCellDelegate(m_grid));
    connect(m_grid, &DataGrid::currentRowChanged, this, &TfrmDjEditor::gridRowChanged);
    root->addWidget(m_grid, 1);

    auto *bottom = new QHBoxLayout;
    m_edtHjje = readOnlyBox("edtHjje", 130, this);
    m_edtHjje->setAlignment(Qt::AlignRight);
    m_edtPsnDj = readOnlyBox("edtPsnDj", 130, this);
    bottom->addWidget(new QLabel(QStringLiteral("合计金额"), this));
    bottom->addWidget(m_edtHjje);
    bottom->addSpacing(24);
    bottom->addWidget(new QLabel(QStringLiteral("操 作 员"), this));
    bottom->addWidget(m_edtPsnDj);
    bottom->addStretch();
    root->addLayout(bottom);
}

// ---- showing -------------------------------------------------------------------------------

void TfrmDjEditor::showAll()
{
    // The header and lines are shown before applyEditState, which may close an open cell editor
    // and set read-only states.
    showHeader();
    showLines();
    applyEditState();
}

// Another document (or none) is shown: from its first line.
void TfrmDjEditor::showDocument()
{
    // With -1, showLines puts the current row on the first line.
    m_curRow = -1;
    showAll();
}

void TfrmDjEditor::showHeader()
{
    const DocHeader &h = m_ed->header();
    m_edtDjNo->setText(h.djno);
    // A document without a valid date shows an empty box.
    m_edtDt->setText(h.djdate.isValid() ? h.djdate.toString(DateFormat) : QString());
    if (m_edtSeller) {
        // Shows the vendor's name, or its code when the name is empty; clearing the modified flag
        // makes commitInput and sellerEntered treat the box as untouched until the user types in
        // it.
        m_edtSeller->setText(h.sellername.isEmpty() ? h.sellerno : h.sellername);
        m_edtSeller->setModified(false);
    }
    m_edtMm->setText(h.mm);
    m_edtPsnDj->setText(h.psn_dj);
    m_lblVoided->setVisible(m_ed->isVoided());
    showTotals();
}

void TfrmDjEditor::showTotals()
{
    // Two decimals; the box stays empty when no document is loaded.
    m_edtHjje->setText(m_ed->hasDocument() ? MyFun::FormatFixed(2, m_ed->header().hjje) : QString());
}

void TfrmDjEditor::showLine(int row)
{
    const DocLine &l = m_ed->lines().at(row);
    // A line waiting for its goods shows no numbers (and adds none to the footers).
    const bool waiting = l.spno.isEmpty() && !l.stored && !l.touched;
    const auto number = [waiting](double v) { return waiting ? QVariant() : QVariant(v); };
    const QVariant values[] = {l.spno,        l.spname,       l.spmodal, l.spdw, number(l.sl), number(l.price),
                               number(l.je), l.spno.isEmpty() ? QVariant() : QVariant(l.kc)};
    // Only cells whose value differs are written, so an unchanged line causes no updates.
    for (int f = 0; f < 8; ++f)
        if (m_lines.value(row, f) != values[f])
            m_lines.setValue(row, f, values[f]);
}

void TfrmDjEditor::showLines()
{
    const QList<DocLine> &lines = m_ed->lines();
    const int keepRow = m_curRow;
    const QModelIndex cur = m_grid->currentIndex();
    // The current column is kept across the refill; without a current cell the goods column is
    // used.
    const int keepCol = cur.isValid() ? cur.column() : ColSpno;
    // Stops gridRowChanged from posting a line while the refill moves the current cell.
    m_filling = true;
    // Rows are rebuilt only when the count changed; otherwise showLine updates the existing rows
    // in place.
    if (m_lines.rows() != lines.size()) {
        m_lines.clearRows();
        for (int r = 0; r < lines.size(); ++r)
            m_lines.appendRow();
    }
    for (int r = 0; r < lines.size(); ++r)
        showLine(r);
    // keepRow -1 gives 0; keepRow 5 with three lines gives 2; no lines gives -1.
    m_curRow = lines.isEmpty() ? -1 : qBound(0, keepRow < 0 ? 0 : keepRow, int(lines.size()) - 1);
    if (m_curRow >= 0 && m_grid->currentIndex() != m_grid->model()->index(m_curRow, keepCol))
        m_grid->setCurrentIndex(m_grid->model()->index(m_curRow, keepCol));
    m_filling = false;
}

void TfrmDjEditor::applyEditState()
{
    const DocumentEditor::Buttons b = m_ed->buttons();
    m_btnList->setEnabled(b.list);
    m_btnAppend->setEnabled(b.append);
    m_btnMdy->setEnabled(b.modify);
    m_btnSave->setEnabled(b.save);
    m_btnCancel->setEnabled(b.cancel);
    m_btnZf->setEnabled(b.voidDoc);
    m_btnHc->setEnabled(b.reverse);
    m_btnDAdd->setEnabled(b.addLine);
    m_btnDDel->setEnabled(b.delLine);
    m_edtDt->setReadOnly(!b.editable);
    m_edtMm->setReadOnly(!b.editable);
    if (m_edtSeller) {
        m_edtSeller->setReadOnly(!b.editable);
        m_sellerButton->setEnabled(b.editable);
    }
    // When editing is no longer allowed, an open cell edit is dropped without storing it.
    if (!b.editable)
        closeCellEditor(false);
    m_grid->setReadOnly(!b.editable);
}

// ---- buttons -------------------------------------------------------------------------------

void TfrmDjEditor::StartNewDocument()
{
    btnAppendClick();
}

void TfrmDjEditor::btnAppendClick()
{
    // StartNewDocument calls this directly, so the button state is checked here as well.
    if (!m_ed->buttons().append)
        return;
    m_ed->append();
    // One empty line waits in the grid (dropped again if it stays untouched).
    m_ed->addLine();
    // The new document's single line becomes current.
    m_curRow = 0;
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
    // Text still being typed reaches the editor before the save.
    if (!m_ed->buttons().save || !commitInput())
        return;
    const auto result = m_ed->save();
    showAll();
    // When the save did not succeed and there is a line, the focus returns to the grid to put it
    // right.
    if (result != DocumentEditor::SaveResult::Saved && m_curRow >= 0)
        m_grid->setFocus();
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
    // 0 means no document was chosen.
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
    // The typed cell is stored before a line is added.
    if (!m_ed->buttons().addLine || !closeCellEditor(true))
        return;
    const int row = m_ed->addLine();
    // A negative row means no line was added; the lines are still shown again.
    if (row < 0) {
        showLines();
        return;
    }
    m_curRow = row;
    // m_filling keeps gridRowChanged from posting the previous line while the cursor jumps to the
    // new one; m_curRow already points at it.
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
    closeCellEditor(false);
    if (!m_ed->deleteLine(row))
        return;
    // Deleting row 2 of three lines leaves two, and the current row becomes min(2, 1) = 1;
    // deleting the only line gives -1.
    m_curRow = qMin(row, int(m_ed->lines().size()) - 1);
    showLines();
    showTotals();
}

bool TfrmDjEditor::CanClosePage()
{
    // Whatever was typed is passed on first; canClose alone decides, and the screen then shows the
    // editor's state.
    commitInput();
    const bool ok = m_ed->canClose();
    showAll();
    return ok;
}

// ---- input ---------------------------------------------------------------------------------

QDate TfrmDjEditor::typedDate() const
{
    // Returns an invalid date when the text does not fit the format, e.g. a partly typed date.
    return QDate::fromString(m_edtDt->text(), DateFormat);
}

// Before an action that stores, whatever is still being typed reaches the document.
bool TfrmDjEditor::commitInput()
{
    // Nothing can have been typed when the document is not editable.
    if (!m_ed->buttons().editable)
        return true;
    if (!closeCellEditor(true))
        return false;
    const DocHeader &h = m_ed->header();
    if (typedDate() != h.djdate)
        m_ed->setDate(typedDate()); // an emptied or impossible date is refused by the save
    if (m_edtMm->text() != h.mm)
        m_ed->setMemo(m_edtMm->text());
    // The vendor is looked up only when the box was typed in since it was last shown.
    if (m_edtSeller && m_edtSeller->isModified())
        sellerEntered();
    return true;
}

// Ends an open cell edit, storing what was typed (commit) or dropping it.
bool TfrmDjEditor::closeCellEditor(bool commit)
{
    // Only the current cell's editor is looked at; no open editor means nothing to close.
    QWidget *editor = m_grid->indexWidget(m_grid->currentIndex());
    if (!editor)
        return true;
    // commitData and closeEditor are protected slots of the view, so they are called through the
    // meta-object system, and DirectConnection runs them at once.
    if (commit)
        QMetaObject::invokeMethod(m_grid, "commitData", Qt::DirectConnection, Q_ARG(QWidget *, editor));
    QMetaObject::invokeMethod(m_grid, "closeEditor", Qt::DirectConnection, Q_ARG(QWidget *, editor),
                              Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
    // A pick queued by goodsEntered during the commit opens now; because runPendingPick clears
    // m_pick, the later timer call finds nothing to do.
    runPendingPick();
    return true;
}

// Every cell edit goes to the editor, which recomputes the line; the grid then shows the
// editor's line (so the table itself never stores the typed value).
bool TfrmDjEditor::lineEdited(int row, int field, QVariant &value)
{
    // An edit on a row the editor no longer holds is ignored.
    if (row < 0 || row >= m_ed->lines().size())
        return false;
    switch (field) {
    case ColSpno: goodsEntered(row, value.toString()); break;
    case ColSl: m_ed->setLineQuantity(row, value.toDouble()); break;
    case ColPrice: m_ed->setLinePrice(row, value.toDouble()); break;
    default: return false;
    }
    // The editor may have removed the line, so the row is checked again before it is shown.
    if (row < m_ed->lines().size())
        showLine(row);
    showTotals();
    applyEditState();
    return false;
}

void TfrmDjEditor::goodsEntered(int row, const QString &text)
{
    switch (m_ed->enterGoodsText(row, text)) {
    // OpenPicker queues a pick with no search text, PickWithText one with the trimmed text; any
    // other entry result queues nothing.
    case DocumentEditor::Entry::OpenPicker: m_pick = {row, QString()}; break;
    case DocumentEditor::Entry::PickWithText: m_pick = {row, text.trimmed()}; break;
    default: return;
    }
    // The picker opens once the cell edit has ended.
    QTimer::singleShot(0, this, &TfrmDjEditor::runPendingPick);
}

void TfrmDjEditor::runPendingPick()
{
    if (m_pick.row < 0)
        return;
    // Copied and cleared before the picker opens, so the second caller (the timer or
    // closeCellEditor) does not open it again.
    const PendingPick p = m_pick;
    m_pick = PendingPick();
    pickGoods(p.row, p.text);
}

void TfrmDjEditor::pickGoods(int row, const QString &text)
{
    QString spno;
    // The row is checked again because the lines may have changed while the modal picker was open.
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
    // Works only in the goods column of an editable document.
    if (!m_ed->buttons().editable || !cur.isValid() || cur.column() != ColSpno)
        return;
    // Whatever was typed in the cell is dropped; the picker's choice replaces it.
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
    // From quantity the next stop is price; from price nothing is greater, so Enter goes to the
    // next line's goods or adds a line.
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
    // Nothing is posted when there was no previous row, the row did not change, or the previous
    // line no longer exists.
    if (prev < 0 || prev == row || prev >= m_ed->lines().size())
        return;
    const auto before = m_ed->lines().size();
    // postLine refusing means the line is kept; the grid is moved back from a zero-delay timer,
    // after the current row change has finished, with m_filling set so this handler does not run
    // again.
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
    // The return value is true only for NoMatch, which FormKeyDown uses to keep Enter in the
    // vendor box.
    if (!text.trimmed().isEmpty() && !m_edtSeller->isModified())
        return false; // the box still shows the vendor held
    bool stay = false;
    switch (m_ed->enterSellerText(text)) {
    case DocumentEditor::Entry::OpenPicker: pickSeller(QString()); break;
    case DocumentEditor::Entry::PickWithText:
        m_edtSeller->clear();
        pickSeller(text.trimmed());
        break;
    case DocumentEditor::Entry::NoMatch: stay = true; break;
    default: break;
    }
    showHeader();
    return stay;
}

void TfrmDjEditor::pickSeller(const QString &text)
{
    if (!m_ed->buttons().editable)
        return;
    QString code, name;
    // A cancelled pick keeps the current vendor; showHeader puts the held vendor back in the box
    // either way.
    if (TfrmSelSeller::Pick(this, text, &code, &name))
        m_ed->setSeller(code);
    showHeader();
}

bool TfrmDjEditor::FormKeyDown(QKeyEvent *e)
{
    QWidget *focus = QApplication::focusWidget();
    // Cell editors are children of the grid, so a key typed in one counts as in the grid.
    const bool inGrid = focus && (focus == m_grid || m_grid->isAncestorOf(focus));
    const bool enter = (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && e->modifiers() == Qt::NoModifier;
    // Enter is consumed here only when sellerEntered returns true, i.e. when no vendor matched the
    // text.
    if (m_edtSeller && focus == m_edtSeller && enter && m_ed->buttons().editable)
        return sellerEntered(); // else Enter moves on
    if (!inGrid)
        return false;
    const QModelIndex cur = m_grid->currentIndex();
    // F2 is consumed anywhere in the grid, even when goodsButtonClick does nothing.
    if (e->key() == Qt::Key_F2 && e->modifiers() == Qt::NoModifier) {
        goodsButtonClick();
        return true;
    }
    if (!enter || !cur.isValid() || !m_ed->buttons().editable)
        return false;
    // Whether a cell editor was open must be read before closeCellEditor removes it.
    const bool editing = m_grid->indexWidget(cur) != nullptr;
    closeCellEditor(true);
    // Enter on an empty goods cell that was not being edited opens the goods picker before moving
    // on.
    if (cur.column() == ColSpno && !editing && cur.row() < m_ed->lines().size() &&
        m_ed->lines().at(cur.row()).spno.isEmpty())
        pickGoods(cur.row(), QString());
    moveToNextCell();
    return true;
}
