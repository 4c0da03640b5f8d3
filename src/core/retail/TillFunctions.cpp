#include "TillFunctions.h"

#include "MyFun.h"
#include "Sql.h"

namespace TillFunctions {

QList<FuncButton> LoadFuncButtons(int menuid, const Session &session)
{
    QString sql = QStringLiteral("select funcname, funccode, hotkey from menus2 where menuid=:menuid and flag=0");
    QVariantMap p{{QStringLiteral(":menuid"), menuid}};
    if (!session.isAdministrator()) {
        sql += QStringLiteral(" and funcid in (select funcid from rolelist2 where menuid=:menuid and operno=:operno)");
        p.insert(QStringLiteral(":operno"), session.operNo);
    }
    sql += QStringLiteral(" order by funcid");
    SqlQuery q(sql);
    for (auto it = p.cbegin(); it != p.cend(); ++it)
        q.bind(it.key(), it.value());
    QList<FuncButton> buttons;
    for (q.exec(); q.next();)
        buttons.append(
            {q.toString(0), TFuncItemObject(q.toString(1), q.toString(0), MyFun::KeyNameToCode(q.toString(2)))});
    return buttons;
}

int FindFuncByKey(const QList<FuncButton> &buttons, int key)
{
    if (key == 0)
        return -1;
    for (int i = 0; i < buttons.size(); ++i)
        if (buttons[i].item.key == key)
            return i;
    return -1;
}

} // namespace TillFunctions
