/*
 * Member picker built on the list-picker base. It has one tree page of member types and a grid of
 * member columns, fed by the PickerData member search and by-type lists. The chosen row's code,
 * name, type and points are copied into fields for the accessors. F3 moves the focus to the list.
 */
#include "SelMember.h"

#include "CategoryTree.h"
#include "DataGrid.h"
#include "MemberTypeData.h"
#include "PickerData.h"
#include "RecordTable.h"
#include "ScreenRegistry.h"

#include <QKeyEvent>

JXC_REGISTER_SCREEN(TfrmSelMember);

TfrmSelMember::TfrmSelMember(QWidget *parent)
    : TfrmSelListBase(parent, QStringLiteral("选择会员"), QStringLiteral("输入卡号、名称或电话"))
{
    setObjectName(QStringLiteral("frmSelMember"));
    // This is page 0, which F2 reaches through focusTree(0).
    tv = addTreePage(QStringLiteral("会员类别(F2)"));
    setColumns({GridColumn("membercode", "会员卡号", 100), GridColumn("membername", "会员名称", 100),
                GridColumn("typename", "会员类别", 90), GridColumn("score", "会员积分", 80),
                GridColumn("sex", "性别", 40), GridColumn("phone", "电话", 100), GridColumn("addr", "地址", 140),
                GridColumn("email", "Email", 120), GridColumn("sfz", "身份证号", 150),
                GridColumn("birthday", "出生日期", 90, "yyyy-MM-dd"), GridColumn("state", "状态", 50),
                GridColumn("createdate", "创建日期", 90, "yyyy-MM-dd"), GridColumn("mm", "备注", 120)});
    // Member types are given to the tree as (typeno, typename) pairs, as flat nodes under "全部类别".
    QList<QPair<QString, QString>> types;
    for (const MemberTypeRow &t : MemberTypeData::Rows())
        types.append({t.typeno, t.typename_});
    tv->FillFlat(types, QStringLiteral("全部类别"));
}

PagedSource TfrmSelMember::searchList(const QString &text)
{
    return PickerData::MembersSearch(text);
}

// The page index is ignored because there is only one tree.
PagedSource TfrmSelMember::nodeList(int, const QString &code)
{
    return PickerData::MembersByType(code);
}

void TfrmSelMember::takeResult(const RecordTable &list, int row)
{
    m_membercode = list.text(row, QStringLiteral("membercode"));
    m_membername = list.text(row, QStringLiteral("membername"));
    // typeno is read from the row even though no grid column shows it, so the list sources must
    // supply it.
    m_typeno = list.text(row, QStringLiteral("typeno"));
    m_typename = list.text(row, QStringLiteral("typename"));
    // Points are read as a number, not as text.
    m_score = list.number(row, QStringLiteral("score"));
}

bool TfrmSelMember::FormKeyDown(QKeyEvent *e)
{
    // F3 is handled here; every other key goes to the base handler.
    if (e->key() == Qt::Key_F3) {
        focusList();
        return true;
    }
    return TfrmSelListBase::FormKeyDown(e);
}
