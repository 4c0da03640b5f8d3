/*
 * Brand picker listing every brand from BrandData as a flat list; Pick returns false if the dialog
 * cannot be created, otherwise PickInto's result.
 */
#include "SelBrand.h"

#include "BrandData.h"
#include "CoreCall.h"
#include "ScreenRegistry.h"

JXC_REGISTER_SCREEN(TfrmSelBrand);

TfrmSelBrand::TfrmSelBrand(QWidget *parent)
    : TfrmSelTreeBase(parent, QStringLiteral("请选择品牌"), QStringLiteral("品牌列表"))
{
    setObjectName(QStringLiteral("frmSelBrand"));
    QList<QPair<QString, QString>> items;
    for (const BrandRow &b : BrandData::Rows())
        items.append({b.brandno, b.brandname});
    fillFlat(items);
}

bool TfrmSelBrand::Pick(QWidget *parent, QString *code, QString *name)
{
    const auto d = CoreMake<TfrmSelBrand>(parent, parent);
    if (!d)
        return false;
    return d->PickInto(code, name);
}
