/*
 * Vendor picker built on the list-picker base. It has one vendor-category tree page, vendor
 * columns, and searches and category lists from PickerData. Pick opens it modally, optionally
 * running a search for preset text, and copies the chosen vendor's code and name out when the
 * dialog is accepted. F3 focuses the list.
 */
#include "SelSeller.h"

#include "CategoryTree.h"
#include "CoreCall.h"
#include "DataGrid.h"
#include "PickerData.h"
#include "RecordTable.h"
#include "ScreenRegistry.h"

#include <QKeyEvent>

JXC_REGISTER_SCREEN(TfrmSelSeller);

TfrmSelSeller::TfrmSelSeller(QWidget *parent)
    : TfrmSelListBase(parent, QStringLiteral("选择厂商"), QStringLiteral("输入编码、姓名或简码"))
{
    setObjectName(QStringLiteral("frmSelSeller"));
    // This is page 0, which F2 reaches through focusTree(0).
    tv = addTreePage(QStringLiteral("厂商类别(F2)"));
    setColumns({GridColumn("sellerno", "厂商编码", 90), GridColumn("sellername", "厂商名称", 160),
                GridColumn("hlpcode", "拼音简码", 80), GridColumn("typename", "厂商类别", 100),
                GridColumn("qcje", "期初预付", 80, "0.00"), GridColumn("addr", "地址", 140),
                GridColumn("phone", "电话", 100), GridColumn("psn", "联系人", 70), GridColumn("postno", "邮编", 60),
                GridColumn("bank", "开户行", 100), GridColumn("accno", "帐号", 110), GridColumn("taxno", "税号", 110),
                GridColumn("mm", "备注", 120)});
    // The tree shows vendor categories under the code rule that CategoryData loads, below a "全部类别"
    // root.
    tv->FillTypeTree(CategoryKind::Seller, CategoryData::LoadRule(CategoryKind::Seller), QStringLiteral("全部类别"));
}

PagedSource TfrmSelSeller::searchList(const QString &text)
{
    return PickerData::SellersSearch(text);
}

// The page index is ignored because there is only one tree.
PagedSource TfrmSelSeller::nodeList(int, const QString &code)
{
    return PickerData::SellersByCategory(code);
}

void TfrmSelSeller::takeResult(const RecordTable &list, int row)
{
    m_sellerno = list.text(row, QStringLiteral("sellerno"));
    m_sellername = list.text(row, QStringLiteral("sellername"));
}

bool TfrmSelSeller::FormKeyDown(QKeyEvent *e)
{
    if (e->key() == Qt::Key_F3) {
        focusList();
        return true;
    }
    return TfrmSelListBase::FormKeyDown(e);
}

bool TfrmSelSeller::Pick(QWidget *parent, const QString &text, QString *code, QString *name)
{
    const auto d = CoreMake<TfrmSelSeller>(parent, parent);
    if (!d)
        return false;
    // With empty text, no search runs before the dialog opens.
    if (!text.isEmpty())
        d->setSearchText(text);
    // Cancel or Esc leaves *code and *name untouched and returns false.
    if (d->exec() != QDialog::Accepted)
        return false;
    if (code)
        *code = d->sellerno();
    if (name)
        *name = d->sellername();
    return true;
}
