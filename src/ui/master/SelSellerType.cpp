/*
 * Vendor-category tree picker. Pick opens it modally and copies the chosen code and name, with the
 * caller deciding whether a category that has children may be returned.
 */
#include "SelSellerType.h"

#include "CoreCall.h"
#include "ScreenRegistry.h"

JXC_REGISTER_SCREEN(TfrmSelSellerType);

TfrmSelSellerType::TfrmSelSellerType(QWidget *parent)
    : TfrmSelTreeBase(parent, QStringLiteral("请选择厂商类别"), QStringLiteral("厂商类别列表"))
{
    setObjectName(QStringLiteral("frmSelSellerType"));
    fillCategories(CategoryKind::Seller);
}

bool TfrmSelSellerType::Pick(QWidget *parent, bool allowNonLeaf, QString *code, QString *name)
{
    const auto d = CoreMake<TfrmSelSellerType>(parent, parent);
    if (!d)
        return false;
    // This flag is passed on to CategoryData::Choose each time OK is pressed.
    d->setAllowNonLeaf(allowNonLeaf);
    return d->PickInto(code, name);
}
