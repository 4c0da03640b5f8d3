/*
 * Builds the purchase summary per goods for a date range and, optionally, one vendor, and reads it
 * into rows for display. It also gives the default range and the heading lines for printing.
 */
#include "PurchaseSummary.h"

#include "DocumentEditor.h"
#include "MyFun.h"
#include "Sql.h"

namespace PurchaseSummary {

BoundSql SummarySql(const QDate &sdt, const QDate &edt, const QString &sellerno)
{
    BoundSql b;
    // Lines are summed per goods first (documents drive the join), then named.
    b.sql = QStringLiteral("select g.spno, g.spname, g.spmodal, g.spdw, s.sl as sl, round(s.je,2) as je from"
                           " (select d.spno as spno, sum(d.sl) as sl, sum(d.je) as je"
                           " from djm m cross join djd d on m.pid=d.pid"
                           " where m.djdate>=:sdt and m.djdate<=:edt and m.djtype=:djtype");
    // Dates are bound as text spanning whole days, from the start of sdt to the end of edt.
    b.params = {{QStringLiteral(":sdt"), MyFun::DayStartText(sdt)},
                {QStringLiteral(":edt"), MyFun::DayEndText(edt)},
                {QStringLiteral(":djtype"), DocTypes::Purchase}};
    if (!sellerno.isEmpty()) {
        b.sql += QStringLiteral(" and m.sellerno=:sellerno");
        b.params.insert(QStringLiteral(":sellerno"), sellerno);
    }
    // The inner join to goods drops any summed code missing from goods. Amounts are rounded only
    // after summing.
    b.sql += QStringLiteral(" group by d.spno) s join goods g on g.spno=s.spno order by g.spno");
    return b;
}

QList<Row> Summarise(const QDate &sdt, const QDate &edt, const QString &sellerno)
{
    QSqlQuery q = SummarySql(sdt, edt, sellerno).open();
    QList<Row> rows;
    while (q.next()) {
        Row r;
        r.spno = q.value(0).toString();
        r.spname = q.value(1).toString();
        r.spmodal = q.value(2).toString();
        r.spdw = q.value(3).toString();
        r.sl = MyFun::VarToFloatDef(q.value(4));
        r.je = MyFun::VarToFloatDef(q.value(5));
        rows.append(r);
    }
    return rows;
}

QPair<QDate, QDate> DefaultRange(const QDate &today)
{
    // The default runs from the first of today's month to today; on the 17th, that is the 1st
    // through the 17th.
    return {QDate(today.year(), today.month(), 1), today};
}

QStringList PrintLines(const QDate &sdt, const QDate &edt, const QString &sellername)
{
    const QString fmt = QStringLiteral("yyyy-MM-dd");
    // An empty vendor name prints as "全部".
    return {QStringLiteral("日期：") + sdt.toString(fmt) + QStringLiteral(" 至 ") + edt.toString(fmt),
            QStringLiteral("厂商：") + (sellername.isEmpty() ? QStringLiteral("全部") : sellername)};
}

} // namespace PurchaseSummary
