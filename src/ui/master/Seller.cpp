/*
 * Vendor master screen. The category tree is filled on first show, and each change of tree node
 * reloads qrySeller with SellerData::ListByCategory for the current code. The toolbar opens the
 * category dialog, the TfrmSellerMdy add or modify dialog, or a CheckedRun delete. Saved changes
 * to "seller" made elsewhere reread the list while keeping the current row.
 */
#include "Seller.h"
#include "CoreCall.h"

#include "CategoryTree.h"
#include "ChangeFollow.h"
#include "CheckedRun.h"
#include "DataGrid.h"
#include "ImportDlg.h"
#include "MasterScreen.h"
#include "Messages.h"
#include "RecordTable.h"
#include "ScreenRegistry.h"
#include "SellerData.h"
#include "SellerMdy.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

JXC_REGISTER_SCREEN(TfrmSeller);

TfrmSeller::TfrmSeller(QWidget *parent) : TfrmInBase(parent)
{
    setObjectName(QStringLiteral("frmSeller"));
    setWindowTitle(QStringLiteral("厂商档案"));

    auto *bar = new QHBoxLayout;
    btnType = ToolButton(QStringLiteral("类别设置"), "btnType", this, bar);
    btnAppend = ToolButton(QStringLiteral("添加"), "btnAppend", this, bar);
    btnMdy = ToolButton(QStringLiteral("修改"), "btnMdy", this, bar);
    btnDel = ToolButton(QStringLiteral("删除"), "btnDel", this, bar);
    // After an import, the tree is refilled, which reloads the list.
    AddImportButtons(this, bar, ImportKind::Vendors, [this] { FormShow(); });
    bar->addStretch(1);

    tv = new CategoryTree(this);
    tv->setObjectName(QStringLiteral("tv"));

    qrySeller = new RecordTable(this);
    grid = new DataGrid(this);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setColumns({GridColumn("sellerno", "厂商编码", 90), GridColumn("sellername", "厂商名称", 180),
                      GridColumn("hlpcode", "拼音简码", 80), GridColumn("typename", "厂商类别", 100),
                      GridColumn("addr", "地址", 180), GridColumn("phone", "电话", 110),
                      GridColumn("psn", "联系人", 70), GridColumn("postno", "邮编", 70),
                      GridColumn("bank", "开户行", 120), GridColumn("accno", "帐号", 140),
                      GridColumn("taxno", "税号", 140), GridColumn("mm", "备注", 150)});
    grid->setTable(qrySeller);

    auto *v = new QVBoxLayout(this);
    v->addLayout(bar);
    v->addWidget(TreeAndList(this, QStringLiteral("厂商类别"), tv, QStringLiteral("厂商列表"), grid), 1);

    // Every change of tree node reloads the grid through tvChange.
    connect(tv, &QTreeWidget::currentItemChanged, this, &TfrmSeller::tvChange);
    connect(btnType, &QPushButton::clicked, this, &TfrmSeller::btnTypeClick);
    connect(btnAppend, &QPushButton::clicked, this, &TfrmSeller::btnAppendClick);
    connect(btnMdy, &QPushButton::clicked, this, &TfrmSeller::btnMdyClick);
    connect(btnDel, &QPushButton::clicked, this, &TfrmSeller::btnDelClick);
    connect(grid, &DataGrid::rowDoubleClicked, this, &TfrmSeller::btnMdyClick);
    // A change reported for "seller" rereads the current category's list.
    FollowChanges(this, {QStringLiteral("seller")}, [this] { refreshList(); });
}

void TfrmSeller::refreshList()
{
    const int row = grid->currentRow();
    tvChange();
    // The old row is clamped to the new list. Example: row 5 with 3 rows left becomes row 2; an
    // empty list, or no earlier row, gives -1.
    grid->setCurrentRow(qMin(row, qrySeller->rows() - 1));
}

void TfrmSeller::showEvent(QShowEvent *event)
{
    TfrmInBase::showEvent(event);
    // m_shown makes the tree fill and list load happen only on the first show, not each time the
    // page reappears.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TfrmSeller::FormShow()
{
    tv->FillTypeTree(CategoryKind::Seller, CategoryData::LoadRule(CategoryKind::Seller), QStringLiteral("全部类别"));
    SetFolderIcons(tv);
    // Selecting a node emits currentItemChanged, so tvChange loads that category's vendors.
    tv->SelectFirstChildOrRoot();
}

void TfrmSeller::tvChange()
{
    if (!tv->hasCurrent()) // the tree is being filled
        return;
    CoreCall(this, [&] {
        QSqlQuery q = SellerData::ListByCategory(tv->currentCode());
        // qrySeller is only reloaded when CoreCall runs this body through.
        qrySeller->load(q);
    });
}

void TfrmSeller::btnTypeClick()
{
    ExecScreenDialog(QStringLiteral("TfrmSellerType"), this);
    // The tree is refilled after the category dialog closes.
    FormShow();
}

void TfrmSeller::btnAppendClick()
{
    CheckResult r;
    // A failed call returns at once; a refusal from CanAdd for the current category is shown and
    // no dialog opens.
    if (!CoreCall(this, [&] { r = SellerData::CanAdd(tv->currentCode()); }))
        return;
    if (!r.ok()) {
        ShowRefusal(this, r);
        return;
    }
    TfrmSellerMdy dlg(this);
    dlg.setWindowTitle(QStringLiteral("添加厂商信息"));
    // The dialog is given the list and current row, so rows it saves show in qrySeller.
    dlg.setTarget(qrySeller, grid->currentRow());
    dlg.Append();
    // The new vendor's category is preset to the current tree node.
    dlg.setCategory(tv->currentCode(), tv->currentName());
    dlg.exec();
    // A current row of -1 from the dialog leaves the grid's selection as it was.
    if (dlg.currentRow() >= 0)
        grid->setCurrentRow(dlg.currentRow());
}

void TfrmSeller::btnMdyClick()
{
    const int row = grid->currentRow();
    if (row < 0) {
        Msg::Info(QStringLiteral("请选择厂商"), this);
        return;
    }
    TfrmSellerMdy dlg(this);
    dlg.setWindowTitle(QStringLiteral("修改厂商信息"));
    dlg.setModifyOnly();
    dlg.setTarget(qrySeller, row);
    dlg.exec();
}

void TfrmSeller::btnDelClick()
{
    const int row = grid->currentRow();
    // With no row selected, an empty code is passed to SellerData::Delete.
    const QString code = row < 0 ? QString() : qrySeller->text(row, QStringLiteral("sellerno"));
    if (CheckedRun(this, [&](const Answers &yes) { return SellerData::Delete(code, yes); }).ok())
        qrySeller->removeRow(row);
}

bool TfrmSeller::CanClosePage()
{
    // The list is closed and the page always allows closing.
    qrySeller->close();
    return true;
}
