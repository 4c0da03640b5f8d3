/*
 * Reads and writes the operators' rights for the rights screen and the till. The screen builds its
 * item lists with MenuList and FuncList, marks them for one operator with LoadRights, and writes
 * the edited held flags back with SaveRights. TillFunctionsFor reads rolelist2 afresh for the
 * acting operator's screen.
 */
#include "RoleRights.h"

#include "Session.h"
#include "Sql.h"

#include <QSet>

namespace RoleRights {

QList<OperatorChoice> OperatorChoices()
{
    // Code '001' is left out by value, whatever its name.
    SqlQuery q(QStringLiteral("select operno, opername from operator where operno<>'001' order by operno"));
    q.exec();
    QList<OperatorChoice> items;
    while (q.next())
        items.append({q.toString(0), QLatin1Char('[') + q.toString(0) + QLatin1Char(']') + q.toString(1)});
    return items;
}

QList<MenuItem> MenuList()
{
    SqlQuery q(QStringLiteral("select m.menuid, coalesce(d.modulename,''), m.menuname from menus m"
                              " left join modules d on d.moduleid=m.moduleid"
                              " where m.flag=0 order by m.moduleid, m.menuid"));
    q.exec();
    QList<MenuItem> items;
    // A menu without a module gets an empty module name: menu " 日结 " of no module gives "->日结".
    // Only the menu name is trimmed.
    while (q.next())
        items.append({q.toInt(0), q.toString(1) + QStringLiteral("->") + q.toString(2).trimmed(), false});
    return items;
}

QList<FuncItem> FuncList()
{
    // The inner join with menus and the b.flag=0 test drop buttons whose entry is out of use, even
    // when the button itself has flag 0.
    SqlQuery q(QStringLiteral("select a.menuid, a.funcid, coalesce(d.modulename,''), b.menuname, "
                              "a.funcname"
                              " from menus2 a join menus b on a.menuid=b.menuid"
                              " left join modules d on d.moduleid=b.moduleid"
                              " where a.flag=0 and b.flag=0 order by a.menuid, a.funcid"));
    q.exec();
    QList<FuncItem> items;
    while (q.next())
        items.append({q.toInt(0), q.toInt(1),
                      q.toString(2) + QStringLiteral("->") + q.toString(3).trimmed() + QStringLiteral("->") +
                          q.toString(4).trimmed(),
                      false});
    return items;
}

void LoadRights(const QString &operno, QList<MenuItem> &menus, QList<FuncItem> &funcs)
{
    QSet<qint64> held;
    {
        SqlQuery q(QStringLiteral("select menuid from rolelist where operno=:no"));
        q.bind(QStringLiteral(":no"), operno).exec();
        while (q.next())
            held.insert(q.toInt(0));
    }
    // Every item is set, held or not, so marks left from a previous operator are overwritten.
    for (MenuItem &m : menus)
        m.held = held.contains(m.menuid);

    QSet<QPair<qint64, qint64>> heldFuncs;
    {
        SqlQuery q(QStringLiteral("select menuid, funcid from rolelist2 where operno=:no"));
        q.bind(QStringLiteral(":no"), operno).exec();
        while (q.next())
            heldFuncs.insert({q.toInt(0), q.toInt(1)});
    }
    for (FuncItem &f : funcs)
        f.held = heldFuncs.contains({f.menuid, f.funcid});
}

void SaveRights(const QString &operno, const QList<MenuItem> &menus, const QList<FuncItem> &funcs)
{
    Transaction tr;
    {
        // The not-exists guard makes granting an already held right a no-op, so saving the same
        // list twice adds no duplicate rows.
        SqlQuery grant(QStringLiteral("insert into rolelist(operno, menuid) select :no, :m"
                                      " where not exists (select 1 from rolelist where "
                                      "operno=:no and menuid=:m)"));
        SqlQuery revoke(QStringLiteral("delete from rolelist where operno=:no and menuid=:m"));
        // Each prepared statement is reused for every item, rebinding both names before each exec.
        // A listed item ends with its row present or removed; rows of unlisted items are never
        // touched.
        for (const MenuItem &m : menus) {
            SqlQuery &q = m.held ? grant : revoke;
            q.bind(QStringLiteral(":no"), operno).bind(QStringLiteral(":m"), m.menuid).exec();
        }
    }
    {
        SqlQuery grant(QStringLiteral("insert into rolelist2(operno, menuid, funcid) select :no, :m, :f"
                                      " where not exists (select 1 from rolelist2"
                                      " where operno=:no and menuid=:m and funcid=:f)"));
        SqlQuery revoke(QStringLiteral("delete from rolelist2 where operno=:no and menuid=:m and funcid=:f"));
        for (const FuncItem &f : funcs) {
            SqlQuery &q = f.held ? grant : revoke;
            q.bind(QStringLiteral(":no"), operno)
                .bind(QStringLiteral(":m"), f.menuid)
                .bind(QStringLiteral(":f"), f.funcid)
                .exec();
        }
    }
    tr.commit();
}

QList<AllowedFunction> TillFunctionsFor(const Session &session, qint64 menuid)
{
    QString sql = QStringLiteral("select funcid, funccode, funcname, hotkey from "
                                 "menus2 where menuid=:m and flag=0");
    // The administrator skips the rolelist2 filter entirely and gets every button in use.
    if (!session.isAdministrator())
        sql += QStringLiteral(" and funcid in (select funcid from rolelist2 where "
                              "operno=:no and menuid=:m)");
    sql += QStringLiteral(" order by funcid");
    SqlQuery q(sql);
    q.bind(QStringLiteral(":m"), menuid);
    // :no is bound only when the filter has added it; :m, used twice in that query, is bound once
    // by name.
    if (!session.isAdministrator())
        q.bind(QStringLiteral(":no"), session.operNo);
    q.exec();
    QList<AllowedFunction> items;
    while (q.next())
        items.append({q.toInt(0), q.toString(1), q.toString(2), q.toString(3)});
    return items;
}

} // namespace RoleRights
