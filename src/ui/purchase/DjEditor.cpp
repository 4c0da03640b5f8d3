// The editor page: its controls, the cells of the line grid, and how it shows the state of
// the document editor (header, lines, totals, buttons).

#include "DjEditor.h"

#include "AppSession.h"
#include "CheckedRun.h"
#include "CoreCall.h"
#include "DataGrid.h"
#include "KeyPreview.h"
#include "Messages.h"
#include "MyFun.h"
#include "NumberEdit.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The goods cell: a text box with the picker button inside (the column's lookup button).
class GoodsCellDelegate : public QStyledItemDelegate {
public:
    // The button callback runs each time the trailing action inside the cell is triggered.
    GoodsCellDelegate(QObject *parent, std::function<void()> button)
        : QStyledItemDelegate(parent), m_button(std::move(button))
    {
    }
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *e = new QLineEdit(parent);
        e->setObjectName(QStringLiteral("edtGoodsCell"));
        QAction *a =
            e->addAction(e->style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
        a->setObjectName(QStringLiteral("btnGoodsCell"));
        a->setToolTip(QStringLiteral("选择商品(F2)"));
        // The callback is copied into the lambda and deferred by a zero-delay timer, so it runs
        // after the action's signal returns; the pick it starts closes this cell editor
        // (goodsButtonClick calls closeCellEditor), which must not happen inside the editor's own
        // handler.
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
        // Four decimals for every value whatever the column's display format, so a price of 1.2345
        // shown as "1.23" keeps its digits when edited.
        return new NumberEdit(4, parent);
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        // EditRole gives the stored number, not the "0.00" text shown in the cell.
        static_cast<NumberEdit *>(editor)->setVariant(index.data(Qt::EditRole));
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        // The value goes through the model like any cell edit, so it reaches the edit hook and
        // lineEdited rather than being kept as typed.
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
        // Only the text colour changes; everything else comes from the base style option.
        option->palette.setColor(QPalette::Text, Qt::gray);
    }
};

// Display-only box: read-only, and NoFocus so Tab and Enter never stop in it.
QLineEdit *readOnlyBox(const char *name, int width, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    e->setFixedWidth(width);
    return e;
}

} // namespace

// m_ed is built in the initializer because buildScreen asks it isStocktake() and showAll reads its
// state; moving its creation later would dereference a null pointer.
TfrmDjEditor::TfrmDjEditor(const QString &djtype, const QString &title, QWidget *parent)
    : TfrmInBase(parent), m_ed(std::make_unique<DocumentEditor>(djtype, CurrentSession()))
{
    m_ed->setPrompt(ScreenPrompt(this));

    // The field order must match the Col enum: showLine writes fields 0 to 7 by index, and
    // EditableCols and lineEdited name fields by Col; the underscored fields only display values
    // from the editor.
    m_lines.setFields({{QStringLiteral("spno"), FieldType::Text},
                       {QStringLiteral("_spname"), FieldType::Text},
                       {QStringLiteral("_spmodal"), FieldType::Text},
                       {QStringLiteral("_spdw"), FieldType::Text},
                       {QStringLiteral("sl"), FieldType::Float},
                       {QStringLiteral("price"), FieldType::Float},
                       {QStringLiteral("je"), FieldType::Float},
                       {QStringLiteral("_kc"), FieldType::Float}});
    // Only goods code, quantity and price accept edits.
    for (const int f : EditableCols)
        m_lines.setEditable(f, true);
    // The hook returns whether the table should store the value; lineEdited answers false on every
    // path, and stored stays false if CoreCall fails, so the grid only ever shows what showLine
    // writes back from the editor.
    m_lines.setEditHook([this](int row, int field, QVariant &v) {
        bool stored = false;
        CoreCall(this, [&] { stored = lineEdited(row, field, v); });
        return stored;
    });
    m_lines.setOpen(true);

    // The widgets must exist before showAll fills them from the editor's state.
    buildScreen(title);
    keyPreview()->setEnterMovesOn(true);
    showAll();
}

QPushButton *TfrmDjEditor::addButton(const char *name, const QString &text)
{
    auto *b = new QPushButton(text, this);
    b->setObjectName(QLatin1String(name));
    // NoFocus keeps the focus in the cell or box being typed in when a button is clicked.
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
    // Each button slot is routed through CoreCall, the same way as the grid's and the vendor box's
    // callbacks.
    const auto onClick = [this](QPushButton *b, void (TfrmDjEditor::*click)()) {
        connect(b, &QPushButton::clicked, this, [this, click] { CoreCall(this, [this, click] { (this->*click)(); }); });
    };
    onClick(m_btnList, &TfrmDjEditor::btnListClick);
    onClick(m_btnAppend, &TfrmDjEditor::btnAppendClick);
    onClick(m_btnMdy, &TfrmDjEditor::btnMdyClick);
    onClick(m_btnSave, &TfrmDjEditor::btnSaveClick);
    onClick(m_btnCancel, &TfrmDjEditor::btnCancelClick);
    onClick(m_btnZf, &TfrmDjEditor::btnZfClick);
    onClick(m_btnHc, &TfrmDjEditor::btnHcClick);
    onClick(m_btnDAdd, &TfrmDjEditor::btnDAddClick);
    onClick(m_btnDDel, &TfrmDjEditor::btnDDelClick);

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
    // The mask only admits digits in the yyyy-MM-dd shape; typedDate parses the text with
    // DateFormat, so a half-filled date becomes an invalid QDate.
    m_edtDt->setInputMask(QStringLiteral("0000-00-00;_"));
    m_edtDt->setFixedWidth(110);
    head->addWidget(new QLabel(QStringLiteral("单据日期"), this));
    head->addWidget(m_edtDt);
    // A stocktake has no vendor: m_edtSeller and m_sellerButton stay null, and every later use
    // checks m_edtSeller first.
    if (!m_ed->isStocktake()) {
        m_edtSeller = new QLineEdit(this);
        m_edtSeller->setObjectName(QStringLiteral("edtSeller"));
        m_edtSeller->setFixedWidth(220);
        m_sellerButton = m_edtSeller->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                                QLineEdit::TrailingPosition);
        m_sellerButton->setObjectName(QStringLiteral("btnSeller"));
        connect(m_sellerButton, &QAction::triggered, this,
                [this] { CoreCall(this, [this] { pickSeller(QString()); }); });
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
    m_grid->setColumns(
        {GridColumn(QStringLiteral("spno"), QStringLiteral("商品编码"), 120).editing(),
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
    m_grid->setItemDelegateForColumn(
        ColSpno, new GoodsCellDelegate(m_grid, [this] { CoreCall(this, [this] { goodsButtonClick(); }); }));
    m_grid->setItemDelegateForColumn(ColKc, new GreyDelegate(m_grid));
    for (const int c : {ColSl, ColPrice})
        m_grid->setItemDelegateForColumn(c, new NumberCellDelegate(m_grid));
    // A row change reaches gridRowChanged, which posts the line being left and may move the cursor
    // back to it.
    connect(m_grid, &DataGrid::currentRowChanged, this,
            [this](int row) { CoreCall(this, [this, row] { gridRowChanged(row); }); });
    // However the clerk reaches the grid, a line waits there.
    m_grid->installEventFilter(this);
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
    // The header goes first (it also shows the totals), then the lines, then the edit state, which
    // may close an open cell edit.
    showHeader();
    showLines();
    applyEditState();
}

// Another document (or none) is shown: from its first line.
void TfrmDjEditor::showDocument()
{
    // With m_curRow at -1, showLines starts at row 0 in the goods column instead of keeping the
    // old position.
    m_curRow = -1;
    showAll();
}

void TfrmDjEditor::showHeader()
{
    const DocHeader &h = m_ed->header();
    m_edtDjNo->setText(h.djno);
    // An invalid date leaves the masked box empty.
    m_edtDt->setText(h.djdate.isValid() ? h.djdate.toString(QLatin1String(DateFormat)) : QString());
    if (m_edtSeller) {
        // The name is shown when known, else the code; setModified(false) marks the text as the
        // vendor held, so sellerEntered and commitInput do not treat it as typing.
        m_edtSeller->setText(h.sellername.isEmpty() ? h.sellerno : h.sellername);
        m_edtSeller->setModified(false);
    }
    m_edtMm->setText(h.mm);
    m_edtPsnDj->setText(h.psn_dj);
    // The voided label keeps its space when hidden, so the title does not shift as it toggles.
    m_lblVoided->setVisible(m_ed->isVoided());
    showTotals();
}

void TfrmDjEditor::showTotals()
{
    // No document shows an empty total; otherwise it is fixed at two decimals, e.g. 1234.5 shows
    // as "1234.50".
    m_edtHjje->setText(m_ed->hasDocument() ? MyFun::FormatFixed(2, m_ed->header().hjje) : QString());
}

void TfrmDjEditor::showLine(int row)
{
    const DocLine &l = m_ed->lines().at(row);
    // A line waiting for its goods shows no numbers (and adds none to the footers).
    const bool waiting = l.spno.isEmpty() && !l.stored && !l.touched;
    const auto number = [waiting](double v) { return waiting ? QVariant() : QVariant(v); };
    const QVariant values[] = {
        l.spno,       l.spname,        l.spmodal,    l.spdw,
        number(l.sl), number(l.price), number(l.je), l.spno.isEmpty() ? QVariant() : QVariant(l.kc)};
    for (int f = 0; f < 8; ++f)
        if (m_lines.value(row, f) != values[f])
            m_lines.setValue(row, f, values[f]);
}

void TfrmDjEditor::showLines()
{
    const QList<DocLine> &lines = m_ed->lines();
    // The row is taken from m_curRow, not the grid, because showDocument resets it to -1 to mean
    // another document.
    const int keepRow = m_curRow;
    const QModelIndex cur = m_grid->currentIndex();
    // The same document keeps its column; another one starts in the goods code.
    const int keepCol = cur.isValid() && keepRow >= 0 ? cur.column() : ColSpno;
    // While m_filling is set, gridRowChanged ignores the row changes caused by clearing, appending
    // and moving the cursor.
    m_filling = true;
    // Rows are rebuilt only when the count differs; with the same count they are reused and
    // overwritten by showLine.
    if (m_lines.rows() != lines.size()) {
        m_lines.clearRows();
        for (int r = 0; r < lines.size(); ++r)
            m_lines.appendRow();
    }
    for (int r = 0; r < lines.size(); ++r)
        showLine(r);
    // Examples: a kept row of 5 with 3 lines becomes 2, a kept row of -1 becomes 0, and no lines
    // gives -1.
    m_curRow = lines.isEmpty() ? -1 : qBound(0, keepRow < 0 ? 0 : keepRow, int(lines.size()) - 1);
    // The index moves only when it differs.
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
    // Leaving edit mode drops an open cell edit without storing it, before the grid turns
    // read-only.
    if (!b.editable)
        closeCellEditor(false);
    m_grid->setReadOnly(!b.editable);
}
