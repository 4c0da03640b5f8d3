/*
 * Builds the document list dialog: a filter group above a vertical split holding a header grid
 * over m_qryM and a line grid over m_qryD. btnQueryClick turns the filter into a DocQuery::Filter,
 * reloads the headers page by page and records the state it queried. Each change of the current
 * header row calls showLines, which loads that header's lines with the recorded state.
 * btnBrowseClick stores the current header's pid and accepts; when the dialog was not opened
 * through Choose, it then opens the document on the editor page named at construction. Only the
 * purchase type creates m_edtSeller, so each use of it checks for null.
 */
#include "DjQuery.h"

#include "ChangeFollow.h"
#include "ChangeNotice.h"
#include "CoreCall.h"
#include "DataGrid.h"
#include "DateRange.h"
#include "DjEditor.h"
#include "DocQuery.h"
#include "DocumentEditor.h"
#include "KeyPreview.h"
#include "Messages.h"
#include "PickerEdit.h"
#include "ScreenRegistry.h"
#include "SelSeller.h"
#include "WaitCursor.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace {
QLineEdit *box(const char *name, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}
QPushButton *button(const char *name, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    // Without auto-default a focused button does not become the dialog's default, so Enter is not
    // turned into a click on it.
    b->setAutoDefault(false);
    return b;
}
} // namespace

TfrmDjQuery::TfrmDjQuery(const QString &djtype, const QString &editorClass, QWidget *parent)
    : TfrmModalBase(parent), m_djtype(djtype), m_editorClass(editorClass)
{
    // Only the purchase type gets the vendor picker and vendor column; any other type, such as the
    // stocktake, takes the other branches and the frmDjPdQry object name.
    const bool purchase = djtype == DocTypes::Purchase;
    setWindowTitle(QStringLiteral("查询单据"));
    setObjectName(purchase ? QStringLiteral("frmDjCgQry") : QStringLiteral("frmDjPdQry"));

    auto *root = new QVBoxLayout(this);
    auto *filter = new QGroupBox(QStringLiteral("查询条件"), this);
    auto *fl = new QGridLayout(filter);
    // The range spans columns 0-3 of row 0, so col starts at 4 for the optional vendor label and
    // picker.
    m_range = new DateRange(filter, QStringLiteral("日期[F1]"), QString(), QStringLiteral("至"));
    fl->addWidget(m_range, 0, 0, 1, 4, Qt::AlignLeft);
    int col = 4;
    if (purchase) {
        m_edtSeller = new PickerEdit(filter);
        m_edtSeller->setObjectName(QStringLiteral("edtSeller"));
        m_edtSeller->setFixedWidth(180);
        fl->addWidget(new QLabel(QStringLiteral("厂商"), filter), 0, col++);
        fl->addWidget(m_edtSeller, 0, col++);
        // The picker's code and name change only when the vendor dialog is accepted; cancelling
        // keeps the previous choice.
        connect(m_edtSeller, &PickerEdit::pickRequested, this, [this] {
            QString code, name;
            if (TfrmSelSeller::Pick(this, QString(), &code, &name))
                m_edtSeller->setPicked(code, name);
        });
    }
    m_edtDjno = box("edtDjno", filter);
    m_edtDjno2 = box("edtDjno2", filter);
    m_cboState = new QComboBox(filter);
    m_cboState->setObjectName(QStringLiteral("cboState"));
    // Index 0 is normal and index 1 voided; voidedChosen reads the index, so the order of these
    // items matters.
    m_cboState->addItems({QStringLiteral("正常"), QStringLiteral("作废")});
    m_edtOper = box("edtOper", filter);
    fl->addWidget(new QLabel(QStringLiteral("单号"), filter), 1, 0);
    fl->addWidget(m_edtDjno, 1, 1);
    fl->addWidget(new QLabel(QStringLiteral("至"), filter), 1, 2);
    fl->addWidget(m_edtDjno2, 1, 3);
    fl->addWidget(new QLabel(QStringLiteral("状态"), filter), 1, 4);
    fl->addWidget(m_cboState, 1, 5);
    fl->addWidget(new QLabel(QStringLiteral("操作员"), filter), 2, 0);
    fl->addWidget(m_edtOper, 2, 1);
    auto *btnQuery = button("btnQuery", QStringLiteral("查询[F2]"), filter);
    auto *btnBrowse = button("btnBrowse", QStringLiteral("查看[F3]"), filter);
    auto *btnClose = button("btnClose", QStringLiteral("关闭[ESC]"), filter);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {btnQuery, btnBrowse, btnClose})
        buttons->addWidget(b);
    fl->addLayout(buttons, 2, 2, 1, 4);
    connect(btnQuery, &QPushButton::clicked, this, [this] { CoreCall(this, [this] { btnQueryClick(); }); });
    connect(btnBrowse, &QPushButton::clicked, this, &TfrmDjQuery::btnBrowseClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    root->addWidget(filter);

    // pid must stay the first field: showLines and btnBrowseClick read column 0 as the document
    // id.
    m_qryM.setFields({{QStringLiteral("pid"), FieldType::Integer},
                      {QStringLiteral("djdate"), FieldType::Text},
                      {QStringLiteral("djno"), FieldType::Text},
                      {QStringLiteral("sellerno"), FieldType::Text},
                      {QStringLiteral("sellername"), FieldType::Text},
                      {QStringLiteral("hjje"), FieldType::Float},
                      {QStringLiteral("psn_dj"), FieldType::Text},
                      {QStringLiteral("mm"), FieldType::Text}});
    // Line fields; pid ties each line to its header, and the grid shows only the goods, quantity,
    // price and amount columns.
    m_qryD.setFields({{QStringLiteral("pid"), FieldType::Integer},
                      {QStringLiteral("xh"), FieldType::Integer},
                      {QStringLiteral("spno"), FieldType::Text},
                      {QStringLiteral("spname"), FieldType::Text},
                      {QStringLiteral("spmodal"), FieldType::Text},
                      {QStringLiteral("spdw"), FieldType::Text},
                      {QStringLiteral("sl"), FieldType::Float},
                      {QStringLiteral("price"), FieldType::Float},
                      {QStringLiteral("je"), FieldType::Float}});

    auto *split = new QSplitter(Qt::Vertical, this);
    auto *headBox = new QGroupBox(QStringLiteral("单据信息[F4]"), split);
    m_grid = new DataGrid(headBox);
    m_grid->setObjectName(QStringLiteral("grid"));
    const QString money = QStringLiteral("0.00");
    // Only these fields become header columns; pid and sellerno stay in the record table without a
    // column.
    QList<GridColumn> cols{
        GridColumn(QStringLiteral("djdate"), QStringLiteral("单据日期"), 100, QStringLiteral("yyyy-MM-dd")),
        GridColumn(QStringLiteral("djno"), QStringLiteral("单据编号"), 100)};
    // With a vendor column, the 条数 label stands under the number and the row count under the
    // vendor.
    if (purchase) {
        cols[1].textFooter(QStringLiteral("条数："));
        cols << GridColumn(QStringLiteral("sellername"), QStringLiteral("厂商"), 140).countFooter();
    } else {
        // Without a vendor column the count stands under the number.
        cols[0].textFooter(QStringLiteral("条数："));
        cols[1].countFooter();
    }
    cols << GridColumn(QStringLiteral("hjje"), QStringLiteral("合计金额"), 80, money).sumFooter()
         << GridColumn(QStringLiteral("psn_dj"), QStringLiteral("操作员"), 100)
         << GridColumn(QStringLiteral("mm"), QStringLiteral("摘要"), 200);
    m_grid->setColumns(cols);
    m_grid->setTable(&m_qryM);
    (new QVBoxLayout(headBox))->addWidget(m_grid);
    // Each move of the current header row reloads the lines grid for that header.
    connect(m_grid, &DataGrid::currentRowChanged, this, [this] { CoreCall(this, [this] { showLines(); }); });
    // A double-click on a header acts like 查看.
    connect(m_grid, &DataGrid::rowDoubleClicked, this, &TfrmDjQuery::btnBrowseClick);

    auto *lineBox = new QGroupBox(QStringLiteral("商品列表"), split);
    m_gridD = new DataGrid(lineBox);
    m_gridD->setObjectName(QStringLiteral("gridD"));
    m_gridD->setColumns(
        {GridColumn(QStringLiteral("spno"), QStringLiteral("商品编码"), 100),
         GridColumn(QStringLiteral("spname"), QStringLiteral("商品名称"), 160),
         GridColumn(QStringLiteral("spmodal"), QStringLiteral("商品型号"), 100),
         GridColumn(QStringLiteral("spdw"), QStringLiteral("商品单位"), 100).textFooter(QStringLiteral("合计：")),
         GridColumn(QStringLiteral("sl"), QStringLiteral("数量"), 100).sumFooter(),
         GridColumn(QStringLiteral("price"), QStringLiteral("单价"), 100, money),
         GridColumn(QStringLiteral("je"), QStringLiteral("金额"), 100, money).sumFooter()});
    m_gridD->setTable(&m_qryD);
    (new QVBoxLayout(lineBox))->addWidget(m_gridD);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    root->addWidget(split, 1);
    // The dialog takes the size its layout asks for: room for every column and some rows.
    m_grid->setMinimumSize(800, 230);
    m_gridD->setMinimumSize(800, 190);

    // Enter moves to the next field and Esc closes the dialog.
    keyPreview()->setEnterMovesOn(true);
    keyPreview()->setEscCloses(true);
    // The range starts at today and a first query runs at once, so the dialog opens with today's
    // documents listed.
    m_range->setToday();
    CoreCall(this, [this] { btnQueryClick(); });
    // Any change to documents or to the seller table re-runs the query with the filter as it
    // stands.
    FollowChanges(this, ChangeNotice::Documents() << QStringLiteral("seller"), [this] { btnQueryClick(); });
}

bool TfrmDjQuery::voidedChosen() const
{
    // True only when the second item, 作废, is chosen.
    return m_cboState->currentIndex() == 1;
}

void TfrmDjQuery::btnQueryClick()
{
    // An inverted range stops the query here; both grids keep what they showed.
    if (!m_range->checkOrder())
        return;
    DocQuery::Filter f;
    f.djtype = m_djtype;
    f.sdt = m_range->startDate();
    f.edt = m_range->endDate();
    // Empty when there is no vendor picker, as in the stocktake list.
    f.sellerno = m_edtSeller ? m_edtSeller->code() : QString();
    f.djnoFrom = m_edtDjno->text();
    f.djnoTo = m_edtDjno2->text();
    f.voided = voidedChosen();
    f.oper = m_edtOper->text();
    // Recorded before loading so showLines reads lines with the state the shown headers were
    // queried with, not whatever the combo holds later.
    m_shownVoided = f.voided;
    CoreCall(this, [&] {
        WaitCursor wait;                             // gone before a failure is shown
        m_qryM.loadPaged(DocQuery::HeadersPages(f)); // a long list is read as it is scrolled to
    });
    // When no header is found, showLines finds no valid row and closes the lines table, so lines
    // from the previous result do not remain on screen.
    if (m_qryM.rows() == 0)
        showLines();
}

void TfrmDjQuery::showLines()
{
    const int row = m_grid->currentRow();
    // A row of -1 (nothing current) or past the end closes the lines table instead of loading.
    if (row < 0 || row >= m_qryM.rows()) {
        m_qryD.close();
        return;
    }
    CoreCall(this, [&] {
        // Column 0 is the pid; m_shownVoided keeps the lines in the same state as their header.
        QSqlQuery q = DocQuery::LinesSql(m_qryM.value(row, 0).toLongLong(), m_shownVoided).open();
        m_qryD.load(q);
    });
}

void TfrmDjQuery::btnBrowseClick()
{
    const int row = m_grid->currentRow();
    // Without a valid current row nothing happens and the dialog stays open.
    if (row < 0 || row >= m_qryM.rows())
        return;
    // Stored before accept so that chosenPid, which Choose reads after exec returns, already holds
    // it.
    m_chosen = m_qryM.value(row, 0).toLongLong();
    accept();
    // Through Choose the caller takes the id; otherwise the document is opened here, after the
    // dialog has been accepted.
    if (!m_returnsChoice)
        openOnEditorPage(m_chosen);
}

void TfrmDjQuery::openOnEditorPage(qint64 pid)
{
    // The parent widget, not the closing dialog, is handed to CoreCall and to the refusal message.
    QWidget *owner = parentWidget();
    CoreCall(owner, [&] {
        // If openPage gives no page, or one that is not a TfrmDjEditor, the user is told they have
        // no right to open documents.
        if (auto *editor = qobject_cast<TfrmDjEditor *>(ScreenRegistry::openPage(m_editorClass)))
            editor->OpenDocument(pid);
        else
            Msg::Refuse(QStringLiteral("没有打开单据的权限"), owner);
    });
}

bool TfrmDjQuery::FormKeyDown(QKeyEvent *e)
{
    // Only unmodified F1-F4 are handled; any other key, including Shift+F2, returns false and
    // passes on.
    if (e->modifiers() != Qt::NoModifier)
        return false;
    switch (e->key()) {
    case Qt::Key_F1:
        m_range->startEdit()->setFocus();
        return true;
    case Qt::Key_F2:
        CoreCall(this, [this] { btnQueryClick(); });
        return true;
    case Qt::Key_F3:
        btnBrowseClick();
        return true;
    case Qt::Key_F4:
        m_grid->setFocus();
        return true;
    default:
        return false;
    }
}
