/*
 * Member-type picker on the tree-picker base. Each member type becomes a flat node, so OK returns
 * the current node directly. Pick opens the picker modally and copies the choice out.
 */
#include "SelMemberType.h"

#include "CoreCall.h"
#include "MemberTypeData.h"
#include "ScreenRegistry.h"

JXC_REGISTER_SCREEN(TfrmSelMemberType);

TfrmSelMemberType::TfrmSelMemberType(QWidget *parent)
    : TfrmSelTreeBase(parent, QStringLiteral("请选择会员类型"), QStringLiteral("类型列表"))
{
    setObjectName(QStringLiteral("frmSelMemberType"));
    QList<QPair<QString, QString>> items;
    for (const MemberTypeRow &t : MemberTypeData::Rows())
        items.append({t.typeno, t.typename_});
    // fillFlat selects nothing, so OK does nothing until the user moves to a node.
    fillFlat(items);
}

bool TfrmSelMemberType::Pick(QWidget *parent, QString *code, QString *name)
{
    const auto d = CoreMake<TfrmSelMemberType>(parent, parent);
    if (!d)
        return false;
    return d->PickInto(code, name);
}
