/*
 * Builds the navigation an operator sees. LoadNavigation lists every module, then fills each group
 * other than help through ModuleEntries. ModuleEntries limits menus rows to the operator's
 * rolelist rows unless the operator is AdminOperNo. HasMenuRight checks one entry against rolelist
 * on its own.
 */
#include "Navigation.h"

#include "Sql.h"

namespace Navigation {

const QString AdminOperNo = QStringLiteral("001");
const QString HelpGroupName = QStringLiteral("系统帮助");

QList<TMyItemObject> ModuleEntries(qint64 moduleid, const QString &operNo)
{
    QString sql = QStringLiteral("select menuid, menuname, classname, showtype, imageindex, menutype"
                                 " from menus where moduleid=:moduleid and flag=0");
    const bool admin = operNo.compare(AdminOperNo, Qt::CaseInsensitive) == 0;
    // The administrator skips the rolelist filter and gets every entry with flag 0.
    if (!admin)
        sql += QStringLiteral(" and menuid in (select menuid from rolelist where operno=:operno)");
    sql += QStringLiteral(" order by menuid");
    SqlQuery q(sql);
    q.bind(QStringLiteral(":moduleid"), moduleid);
    // :operno is bound only when its clause was added, which keeps the placeholders and the
    // bindings in step.
    if (!admin)
        q.bind(QStringLiteral(":operno"), operNo);
    q.exec();
    QList<TMyItemObject> items;
    while (q.next())
        items.append(
            {q.toInt(0), q.toString(1), q.toString(2), q.toString(3), static_cast<int>(q.toInt(4)), q.toString(5)});
    return items;
}

QList<NavGroup> LoadNavigation(const QString &operNo)
{
    QList<NavGroup> groups;
    {
        SqlQuery q(QStringLiteral("select moduleid, modulename, imageindex from modules order by moduleid"));
        q.exec();
        while (q.next()) {
            NavGroup g;
            g.moduleid = q.toInt(0);
            g.caption = q.toString(1);
            g.imageIndex = static_cast<int>(q.toInt(2));
            // The help group is recognised by its caption, and its items stay empty.
            g.isHelp = g.caption == HelpGroupName;
            groups.append(g);
        }
    }
    for (NavGroup &g : groups)
        if (!g.isHelp)
            g.items = ModuleEntries(g.moduleid, operNo);
    return groups;
}

bool HasMenuRight(qint64 menuid, const QString &operNo)
{
    // There is no administrator exception here; the check looks only for a rolelist row.
    return SqlQuery::scalar(QStringLiteral("select 1 from rolelist where menuid=:menuid and operno=:operno"),
                            {{QStringLiteral(":menuid"), menuid}, {QStringLiteral(":operno"), operNo}})
        .isValid();
}

} // namespace Navigation
