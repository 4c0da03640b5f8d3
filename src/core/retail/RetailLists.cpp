/*
 * Builds the queries behind the till's lists. kHeads and kLines are templates: %1 is the table,
 * and %2 is the value of the tempno column. Held sales read djm3/djd3, and stored sales read
 * djm/djd. Each PagedSource carries the SQL, its bound values and its ordering. DeleteHeld runs in
 * a Transaction and commits only after the delete reports success.
 */
#include "RetailLists.h"

#include "DBFun.h"
#include "MyFun.h"
#include "RetailSale.h"
#include "Sql.h"

namespace RetailLists {

// A held sale has no provisional number: only a sale saved while the server was away has one.
static const char *kHeads =
    "select pid, djdate, djno, hjje, skje, zlje, psn_dj, membercode, score, %2 as tempno from %1";
// Left join: a line whose goods no longer exist is still listed, with null goods columns.
static const char *kLines =
    "select d.spno, g.spname, g.spmodal, g.spdw, d.sl, d.price1, d.zkd, d.price, d.je, d.opertype"
    " from %1 d left join goods g on d.spno=g.spno where d.pid=:pid order by d.xh";

PagedSource HeldSales()
{
    // Held sales have no tempno column, so the template's %2 puts a literal null there. That keeps
    // their columns the same as the stored sales.
    return PagedSource{QString::fromLatin1(kHeads).arg(QLatin1String("djm3"), QLatin1String("null")) +
                           QStringLiteral(" where djtype=:t"),
                       {{QStringLiteral(":t"), DocTypes::Retail}},
                       {QStringLiteral("pid desc")},
                       true};
}

QSqlQuery HeldLines(qint64 pid)
{
    return OpenList(QString::fromLatin1(kLines).arg(QLatin1String("djd3")), {{QStringLiteral(":pid"), pid}});
}

void DeleteHeld(qint64 pid)
{
    // The throw comes before commit(), so the commit is reached only when the delete succeeded.
    Transaction t;
    // Recalled or deleted by another till meanwhile: told, never a silent success.
    if (!DBFun::DeleteHeldDocument(pid))
        throw DbError(QStringLiteral("挂单不存在"));
    t.commit();
}

// The trimmed number is bound once and compared against both djno and tempno.
PagedSource PastSales(const QString &number)
{
    // The number the receipt shows: the official one, or the provisional one of a sale made
    // while the server was away.
    return PagedSource{QString::fromLatin1(kHeads).arg(QLatin1String("djm"), QLatin1String("tempno")) +
                           QStringLiteral(" where djtype=:t and (djno=:n or tempno=:n)"),
                       {{QStringLiteral(":t"), DocTypes::Retail}, {QStringLiteral(":n"), number.trimmed()}},
                       {QStringLiteral("pid desc")},
                       true};
}

PagedSource PastSales(const QDate &from, const QDate &to)
{
    // The days become text bounds from the start of `from` to the end of `to`. A `from` after `to`
    // matches no rows.
    return PagedSource{QString::fromLatin1(kHeads).arg(QLatin1String("djm"), QLatin1String("tempno")) +
                           QStringLiteral(" where djtype=:t and djdate between :sdt and :edt"),
                       {{QStringLiteral(":t"), DocTypes::Retail},
                        {QStringLiteral(":sdt"), MyFun::DayStartText(from)},
                        {QStringLiteral(":edt"), MyFun::DayEndText(to)}},
                       {QStringLiteral("pid desc")},
                       true};
}

PagedSource OutboxSales()
{
    // The inner join lists only outbox entries whose header exists in djm. nullif turns an empty
    // reason into null, so both empty and null reasons show "待上传". The entries are ordered by seq.
    return PagedSource{QStringLiteral("select m.pid, m.djdate, m.djno, m.hjje, m.skje, m.zlje, m.psn_dj, m.membercode,"
                                      " m.score, m.tempno, coalesce(nullif(o.reason,''),'待上传') as reason, o.seq"
                                      " from outbox o join djm m on m.pid=o.pid"),
                       {},
                       {QStringLiteral("seq")},
                       true};
}

QSqlQuery PastLines(qint64 pid)
{
    return OpenList(QString::fromLatin1(kLines).arg(QLatin1String("djd")), {{QStringLiteral(":pid"), pid}});
}

} // namespace RetailLists
