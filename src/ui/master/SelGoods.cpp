/*
 * Goods picker on TfrmSelListBase, with a category tree page, a brand tree page and a result list.
 * The base asks searchList for typed text and nodeList for a chosen tree node, and takeResult
 * copies the chosen row's fields into the members that the accessors return.
 */
#include "SelGoods.h"

#include "BrandData.h"
#include "CategoryTree.h"
#include "CoreCall.h"
#include "DataGrid.h"
#include "PickerData.h"
#include "RecordTable.h"
#include "ScreenRegistry.h"

#include <QKeyEvent>

JXC_REGISTER_SCREEN(TfrmSelGoods);

TfrmSelGoods::TfrmSelGoods(QWidget *parent)
    : TfrmSelListBase(parent, QStringLiteral("选择商品"), QStringLiteral("输入编码、名称、型号、简码或条码"))
{
    setObjectName(QStringLiteral("frmSelGoods"));
    tvType = addTreePage(QStringLiteral("按类别(F2) "));
    tvBrand = addTreePage(QStringLiteral("按品牌(F3) "));
    setColumns({GridColumn("spno", "商品编码", 110), GridColumn("spname", "商品名称", 160),
                GridColumn("spmodal", "商品型号", 100), GridColumn("spdw", "计量单位", 70),
                GridColumn("hlpcode", "拼音简码", 80), GridColumn("barcode", "商品条码", 120),
                GridColumn("typename", "商品类别", 100), GridColumn("brandname", "品牌", 90),
                GridColumn("mm", "备注", 120)});
    tvType->FillTypeTree(CategoryKind::Goods, CategoryData::LoadRule(CategoryKind::Goods), QStringLiteral("全部类别"));
    QList<QPair<QString, QString>> brands;
    for (const BrandRow &b : BrandData::Rows())
        brands.append({b.brandno, b.brandname});
    tvBrand->FillFlat(brands);
}

PagedSource TfrmSelGoods::searchList(const QString &text)
{
    // One row beyond the cap is requested: with kShownGoods at 1000, the search asks for 1001.
    return PickerData::GoodsSearch(text, kShownGoods + 1);
}

PagedSource TfrmSelGoods::nodeList(int page, const QString &code)
{
    // Page 0 is the category tree added first, and any other page is the brand tree.
    return page == 0 ? PickerData::GoodsByCategory(code) : PickerData::GoodsByBrand(code);
}

void TfrmSelGoods::takeResult(const RecordTable &list, int row)
{
    m_spno = list.text(row, QStringLiteral("spno"));
    m_spname = list.text(row, QStringLiteral("spname"));
    m_spmodal = list.text(row, QStringLiteral("spmodal"));
    m_spdw = list.text(row, QStringLiteral("spdw"));
    m_barcode = list.text(row, QStringLiteral("barcode"));
}

bool TfrmSelGoods::FormKeyDown(QKeyEvent *e)
{
    if (e->key() == Qt::Key_F3) {
        // F3 focuses page 1, the brand tree.
        focusTree(1);
        return true;
    }
    if (e->key() == Qt::Key_F4) {
        focusList();
        return true;
    }
    // Other keys, F2 included, go to the base class.
    return TfrmSelListBase::FormKeyDown(e);
}

bool TfrmSelGoods::Pick(QWidget *parent, const QString &text, QString *spno)
{
    const auto d = CoreMake<TfrmSelGoods>(parent, parent);
    if (!d)
        return false;
    // With an empty text, the search box is left as it is.
    if (!text.isEmpty())
        d->setSearchText(text);
    if (d->exec() != QDialog::Accepted)
        return false;
    // spno may be null when the caller only needs to know whether goods were chosen.
    if (spno)
        *spno = d->spno();
    return true;
}
