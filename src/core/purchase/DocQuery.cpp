/*
 * Finds documents of a type by filter and reads their lines, from djm/djd or, for voided
 * documents, from djm2/djd2. HeadersPages builds the select and its parameters once; HeadersSql
 * adds the newest-first order for a one-shot read, and FindHeaders maps its columns by position
 * into HeaderRow. LinesSql and DocumentLines do the same for the lines of one pid, in xh order.
 */
#include "DocQuery.h"

#include "Dialect.h"
#include "MyFun.h"
#include "Sql.h"

QSqlQuery BoundSql::open() const
{
    return OpenList(sql, params);
}

namespace DocQuery {

PagedSource HeadersPages(const Filter &f)
{
    PagedSource b;
    // Pages run by pid descending, the same newest-first order that HeadersSql appends.
    b.keyOrder = QStringList{QStringLiteral("pid desc")};
    b.seekable = true;
    // The vendor's name is the only column taken from seller, so "摘要" is the document's memo.
    b.select = QStringLiteral("select m.pid, m.djdate, m.djno, m.sellerno, s.sellername, m.hjje, m.psn_dj, m.mm"
                              " from %1 m left join seller s on m.sellerno=s.sellerno"
                              " where m.djtype=:djtype and m.djdate between :sdt and :edt")
                   .arg(f.voided ? QStringLiteral("djm2") : QStringLiteral("djm"));
    // The dates are bound as the start of the first day and the end of the last, so sdt = edt
    // still covers that whole day.
    b.params = {{QStringLiteral(":djtype"), f.djtype},
                {QStringLiteral(":sdt"), MyFun::DayStartText(f.sdt)},
                {QStringLiteral(":edt"), MyFun::DayEndText(f.edt)}};
    // An empty value adds neither its clause nor its parameter, so the statement never names an
    // unbound parameter.
    auto condition = [&b](const QString &value, const char *clause, const char *name) {
        if (value.isEmpty())
            return;
        b.select += QLatin1String(clause);
        b.params.insert(QLatin1String(name), value);
    };
    condition(f.djnoFrom.trimmed(), " and m.djno>=:djno1", ":djno1");
    condition(f.djnoTo.trimmed(), " and m.djno<=:djno2", ":djno2");
    // The vendor code is used as given, not trimmed like the other three values.
    condition(f.sellerno, " and m.sellerno=:sellerno", ":sellerno");
    condition(f.oper.trimmed(), " and m.psn_dj=:oper", ":oper");
    return b;
}

BoundSql HeadersSql(const Filter &f)
{
    const PagedSource list = HeadersPages(f);
    // The order has to come after all the conditions, so it is added only here and not in
    // HeadersPages.
    return {list.select + QStringLiteral(" order by m.pid desc"), list.params};
}

BoundSql LinesSql(qint64 pid, bool voided)
{
    return {QStringLiteral("select d.pid, d.xh, d.spno, g.spname, g.spmodal, g.spdw, d.sl, d.price, d.je"
                           " from %1 d left join goods g on d.spno=g.spno where d.pid=:pid order by d.xh")
                .arg(voided ? QStringLiteral("djd2") : QStringLiteral("djd")),
            {{QStringLiteral(":pid"), pid}}};
}

static double number(const QSqlQuery &q, int i)
{
    return MyFun::VarToFloatDef(q.value(i));
}

QList<HeaderRow> FindHeaders(const Filter &f)
{
    QSqlQuery q = HeadersSql(f).open();
    QList<HeaderRow> rows;
    while (q.next()) {
        HeaderRow r;
        r.pid = q.value(0).toLongLong();
        // The date goes through Dialect::readValue, is parsed from its text, and keeps only its
        // date part.
        r.djdate = MyFun::TextToDateTime(Dialect::readValue(q.value(1)).toString()).date();
        r.djno = q.value(2).toString();
        r.sellerno = q.value(3).toString();
        r.sellername = q.value(4).toString();
        r.hjje = number(q, 5);
        r.psn_dj = q.value(6).toString();
        r.mm = q.value(7).toString();
        rows.append(r);
    }
    return rows;
}

QList<LineRow> DocumentLines(qint64 pid, bool voided)
{
    QSqlQuery q = LinesSql(pid, voided).open();
    QList<LineRow> rows;
    while (q.next()) {
        LineRow r;
        // Column 0 (pid) is skipped: the caller already has it.
        r.xh = q.value(1).toInt();
        r.spno = q.value(2).toString();
        r.spname = q.value(3).toString();
        r.spmodal = q.value(4).toString();
        r.spdw = q.value(5).toString();
        r.sl = number(q, 6);
        r.price = number(q, 7);
        r.je = number(q, 8);
        rows.append(r);
    }
    return rows;
}

} // namespace DocQuery
