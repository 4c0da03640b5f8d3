/*
 * Goods-category tree picker: the constructor fills the tree with goods categories, and Pick opens
 * it modally, letting the caller choose whether a category that has children may be returned.
 */
#include "SelGoodsType.h"

#include "CoreCall.h"
#include "ScreenRegistry.h"

JXC_REGISTER_SCREEN(TfrmSelGoodsType);

TfrmSelGoodsType::TfrmSelGoodsType(QWidget *parent)
    : TfrmSelTreeBase(parent, QStringLiteral("请选择商品类别"), QStringLiteral("商品类别列表"))
{
    setObjectName(QStringLiteral("frmSelGoodsType"));
    fillCategories(CategoryKind::Goods);
}

bool TfrmSelGoodsType::Pick(QWidget *parent, bool allowNonLeaf, QString *code, QString *name)
{
    const auto d = CoreMake<TfrmSelGoodsType>(parent, parent);
    if (!d)
        return false;
    d->setAllowNonLeaf(allowNonLeaf);
    // PickInto runs the dialog and copies the code and name out only when it is accepted.
    return d->PickInto(code, name);
}
