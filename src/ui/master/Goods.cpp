/*
 * Builds the goods catalogue page: a category tree beside a paged goods list, with add, modify,
 * delete, import and search. The tree is filled on first show, and each category selection or
 * search reloads the list through GoodsFind::List for the current category and text. Adding and
 * modifying go through TfrmGoodsMdy, which is given the list's RecordTable and a row to update. A
 * delete asks GoodsData first and then drops the row from the list without a reload. Goods changed
 * elsewhere reload the current pages through FollowChanges.
 */
#include "Goods.h"

#include "CategoryTree.h"
#include "ChangeFollow.h"
#include "CheckedRun.h"
#include "CoreCall.h"
#include "DataGrid.h"
#include "GoodsData.h"
#include "GoodsFind.h"
#include "GoodsMdy.h"
#include "ImportDlg.h"
#include "MasterScreen.h"
#include "Messages.h"
#include "RecordTable.h"
#include "ScreenRegistry.h"
#include "WaitCursor.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

// TfrmGoods derives from TfrmInBase, so the registry opens it as a tab page.
JXC_REGISTER_SCREEN(TfrmGoods);

TfrmGoods::TfrmGoods(QWidget *parent) : TfrmInBase(parent)
{
    setObjectName(QStringLiteral("frmGoods"));
    setWindowTitle(QStringLiteral("商品目录"));

    auto *bar = new QHBoxLayout;
    btnAppend = ToolButton(QStringLiteral("添加"), "btnAppend", this, bar);
    btnMdy = ToolButton(QStringLiteral("修改"), "btnMdy", this, bar);
    btnDel = ToolButton(QStringLiteral("删除"), "btnDel", this, bar);
    // After an import the tree is filled again, which reselects a category and so reloads the
    // list.
    AddImportButtons(this, bar, ImportKind::Goods, [this] { FormShow(); });
    bar->addSpacing(24);
    bar->addWidget(new QLabel(QStringLiteral("查找"), this));
    edtFind = new QLineEdit(this);
    edtFind->setObjectName(QStringLiteral("edtFind"));
    edtFind->setPlaceholderText(QStringLiteral("编码、名称、型号、简码或条码"));
    edtFind->setClearButtonEnabled(true);
    edtFind->setMinimumWidth(260);
    bar->addWidget(edtFind);
    btnFind = ToolButton(QStringLiteral("查询"), "btnFind", this, bar);
    bar->addStretch(1);

    tv = new CategoryTree(this);
    tv->setObjectName(QStringLiteral("tv"));

    qryGoods = new RecordTable(this);
    // typeno and brandno are loaded into the table but have no column in the grid.
    qryGoods->setFields({{"spno", FieldType::Text},
                         {"spname", FieldType::Text},
                         {"spmodal", FieldType::Text},
                         {"spdw", FieldType::Text},
                         {"hlpcode", FieldType::Text},
                         {"barcode", FieldType::Text},
                         {"typeno", FieldType::Text},
                         {"typename", FieldType::Text},
                         {"brandno", FieldType::Text},
                         {"brandname", FieldType::Text},
                         {"inprice", FieldType::Float},
                         {"xsprice", FieldType::Float},
                         {"lsprice", FieldType::Float},
                         {"vipprice", FieldType::Float},
                         {"score", FieldType::Float},
                         {"mm", FieldType::Text}});
    grid = new DataGrid(this);
    grid->setObjectName(QStringLiteral("grid"));
    // This format is applied to the four price columns; score and the text columns have none.
    const QString money = QStringLiteral("0.00");
    grid->setColumns({GridColumn("spno", "商品编码", 110), GridColumn("spname", "商品名称", 180),
                      GridColumn("spmodal", "商品型号", 100), GridColumn("spdw", "商品单位", 70),
                      GridColumn("hlpcode", "拼音简码", 80), GridColumn("barcode", "商品条码", 120),
                      GridColumn("typename", "商品类别", 100), GridColumn("brandname", "品牌", 90),
                      GridColumn("inprice", "进货单价", 80, money), GridColumn("xsprice", "销售单价", 80, money),
                      GridColumn("lsprice", "零售单价", 80, money), GridColumn("vipprice", "会员单价", 80, money),
                      GridColumn("score", "单品积分", 70), GridColumn("mm", "备注", 150)});
    grid->setTable(qryGoods);

    auto *v = new QVBoxLayout(this);
    v->addLayout(bar);
    v->addWidget(TreeAndList(this, QStringLiteral("商品类别"), tv, QStringLiteral("商品列表"), grid), 1);

    connect(tv, &QTreeWidget::currentItemChanged, this, &TfrmGoods::tvChange);
    connect(btnAppend, &QPushButton::clicked, this, &TfrmGoods::btnAppendClick);
    connect(btnMdy, &QPushButton::clicked, this, &TfrmGoods::btnMdyClick);
    connect(btnDel, &QPushButton::clicked, this, &TfrmGoods::btnDelClick);
    connect(btnFind, &QPushButton::clicked, this, &TfrmGoods::btnFindClick);
    connect(edtFind, &QLineEdit::returnPressed, this, &TfrmGoods::btnFindClick);
    // Double-clicking a row opens the same modify dialog as the 修改 button.
    connect(grid, &DataGrid::rowDoubleClicked, this, &TfrmGoods::btnMdyClick);
    // Goods saved in another tab (or by an import) show when the list comes back in sight.
    FollowChanges(this, {QStringLiteral("goods")}, [this] { refreshList(); });
}

void TfrmGoods::refreshList()
{
    // The row is remembered before the reload so the same position can be selected again.
    const int row = grid->currentRow();
    // Nothing happens until a paged list has been opened, or when the reload fails inside
    // CoreCall.
    if (!qryGoods->isPaged() || !CoreCall(this, [this] { qryGoods->reloadPaged(); }))
        return;
    // The row is clamped to the last one when the list shrank. For example, row 12 with 10 rows
    // left selects row 9.
    grid->setCurrentRow(qMin(row, qryGoods->rows() - 1));
}

void TfrmGoods::showEvent(QShowEvent *event)
{
    TfrmInBase::showEvent(event);
    // Only the first show fills the tree; later shows keep the current selection and list.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TfrmGoods::FormShow()
{
    // The code rule is read again on every fill.
    m_rule = CategoryData::LoadRule(CategoryKind::Goods);
    tv->FillTypeTree(CategoryKind::Goods, m_rule, QStringLiteral("全部类别"));
    SetFolderIcons(tv);
    // Selecting a node fires currentItemChanged, and tvChange then opens the list for that node.
    tv->SelectFirstChildOrRoot();
}

void TfrmGoods::openList(const QString &text)
{
    // A big shop's goods are read a page at a time as the list is scrolled.
    CoreCall(this, [&] {
        WaitCursor wait; // gone before a failure is shown
        qryGoods->loadPaged(GoodsFind::List(tv->currentCode(), text));
    });
}

void TfrmGoods::tvChange()
{
    if (!tv->hasCurrent()) // the tree is being filled
        return;
    // A new category lists all its goods; the search box starts again.
    edtFind->clear();
    openList(QString());
}

void TfrmGoods::btnFindClick()
{
    // The search text is trimmed and applied within the current category.
    openList(edtFind->text().trimmed());
}

void TfrmGoods::btnAppendClick()
{
    CheckResult r;
    // A failure inside CoreCall stops here. A refusal from CanAdd is shown instead of opening the
    // dialog.
    if (!CoreCall(this, [&] { r = GoodsData::CanAdd(tv->currentCode()); }))
        return;
    if (!r.ok()) {
        ShowRefusal(this, r);
        return;
    }
    TfrmGoodsMdy dlg(this);
    // Row -1 means there is no existing row for an add. A non-negative lastRow afterwards is
    // selected in the grid.
    dlg.setTargetQuery(qryGoods, -1);
    dlg.setEditMode(EditMode::Add);
    dlg.setWindowTitle(QStringLiteral("添加商品信息"));
    dlg.setCategory(tv->currentCode(), tv->currentName());
    dlg.exec();
    if (dlg.lastRow() >= 0)
        grid->setCurrentRow(dlg.lastRow());
}

void TfrmGoods::btnMdyClick()
{
    const int row = grid->currentRow();
    if (row < 0) {
        Msg::Info(QStringLiteral("请选择商品"), this);
        return;
    }
    TfrmGoodsMdy dlg(this);
    dlg.setTargetQuery(qryGoods, row);
    dlg.setEditMode(EditMode::Modify);
    dlg.setWindowTitle(QStringLiteral("修改商品信息"));
    // The dialog's fields start from the selected row of the list.
    dlg.LoadGoods(*qryGoods, row);
    dlg.exec();
}

void TfrmGoods::btnDelClick()
{
    const int row = grid->currentRow();
    const QString spno = row < 0 ? QString() : qryGoods->text(row, QStringLiteral("spno"));
    // CheckedRun lets GoodsData::Delete ask its questions through the Answers. The row leaves the
    // list only when the delete succeeded.
    const CheckResult r = CheckedRun(this, [&](const Answers &yes) { return GoodsData::Delete(spno, yes); });
    if (r.ok())
        qryGoods->removeRow(row);
}

bool TfrmGoods::CanClosePage()
{
    // Leaving the page closes the table, and the page never refuses to close.
    qryGoods->close();
    return true;
}
