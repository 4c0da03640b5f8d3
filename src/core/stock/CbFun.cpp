#include "CbFun.h"

#include "ChangeNotice.h"
#include "DBFun.h"
#include "Dialect.h"
#include "DocTypes.h"
#include "Sql.h"

#include <QStringList>

namespace CbFun {

namespace {

// The sums per stock column of rows shaped as the month rows (djtype, sl), as a select list
// (the type of each column bound as :t_<column>).
struct StockSums {
    QStringList columns, sums;
    QVariantMap types;
};

StockSums stockSums()
{
    StockSums s;
    for (const DocTypes::StockColumn &c : DocTypes::StockColumns()) {
        const QString type = QStringLiteral(":t_") + c.column;
        s.types.insert(type, c.djtype);
        s.columns << c.column;
        s.sums << QStringLiteral(" sum(case when djtype=%1 then sl else 0 end) as %2").arg(type, c.column);
    }
    return s;
}

} // namespace

void RecountBala()
{
    DBFun::RequireTransaction(QStringLiteral("RecountBala"));
    // From the month rows, which hold the lines' sums per goods and type: the sum per goods
    // and stock column.
    const StockSums s = stockSums();
    QStringList zero, set;
    for (const QString &c : s.columns) {
        zero << QStringLiteral("%1=0").arg(c);
        set << QStringLiteral("%1=s.%1").arg(c);
    }
    SqlQuery::run(QStringLiteral("update bala set ") + zero.join(QStringLiteral(", ")));
    SqlQuery::run(QStringLiteral("with s as (select spno,%1 from balm group by spno)"
                                 " update bala set %2 from s where bala.spno=s.spno")
                      .arg(s.sums.join(QLatin1Char(',')), set.join(QStringLiteral(", "))),
                  s.types);
}

// The short write of the reorganisation: the stock rows and the month rows get what the snapshot
// found they lack (rs_fix, rs_month); the number of stock rows added.
static int writeReorganisation(const QString &columns, const QStringList &blank, const QStringList &fix,
                               const QStringList &differs)
{
    Transaction t;
    // Every goods used on a live document gets a stock row.
    const int added =
        SqlQuery::run(QStringLiteral("insert into bala(spno, qcsl, qcje, %1) select r.spno, 0, 0, %2 from rs_fix r"
                                     " where not exists (select 1 from bala b where b.spno=r.spno)")
                          .arg(columns, blank.join(QStringLiteral(", "))));
    SqlQuery::run(QStringLiteral("update bala set %1 from rs_fix r where bala.spno=r.spno and (%2)")
                      .arg(fix.join(QStringLiteral(", ")), differs.join(QStringLiteral(" or "))));
    // The month rows: what each lacks, found in the snapshot, added the same way.
    SqlQuery::run(QStringLiteral("insert into balm(spno, ym, djtype, cnt, sl, je, cbje)"
                                 " select spno, ym, djtype, cnt, sl, je, cbje from rs_month r where true"
                                 " on conflict (spno, ym, djtype) do update set cnt=balm.cnt+excluded.cnt,"
                                 " sl=balm.sl+excluded.sl, je=balm.je+excluded.je, cbje=balm.cbje+excluded.cbje"));
    SqlQuery::run(QStringLiteral("delete from balm where cnt=0 and exists (select 1 from rs_month r"
                                 " where r.spno=balm.spno and r.ym=balm.ym and r.djtype=balm.djtype)"));
    // Receipts stored before purchase lines carried their unit cost get it now, so that
    // first-in-first-out costing prices their layers at what was paid.
    SqlQuery::run(QStringLiteral("update djd set inprice=price where inprice is null"
                                 " and pid in (select m.pid from djm m where m.djtype=:t)"),
                  {{QStringLiteral(":t"), DocTypes::Purchase}});
    t.commit();
    return added;
}

int ReorganiseStock()
{
    // What each stock row and month row lacks is found in a snapshot without the write lock
    // (tills go on saving): the sums of the documents less the rows as they stood then. One
    // short write transaction adds that to the rows. A sale saved meanwhile posts its own lines
    // to the rows; adding to a row leaves them there, so the rows end as the sums of every
    // document.
    const StockSums s = stockSums();
    QStringList lacks, fix, blank, differs, real;
    for (const QString &c : s.columns) {
        lacks << QStringLiteral("coalesce(s.%1,0)-coalesce(b.%1,0)").arg(c);
        fix << QStringLiteral("%1=coalesce(bala.%1,0)+r.%1").arg(c);
        blank << QStringLiteral("0");
        differs << QStringLiteral("r.%1<>0").arg(c);
        real << c + QStringLiteral(" real");
    }
    const QString columns = s.columns.join(QStringLiteral(", "));
    static const QString monthColumns = QStringLiteral("spno text collate nocase, ym text, djtype text collate nocase,"
                                                       " cnt integer, sl real, je real, cbje real");
    Dialect::scratchTable(QStringLiteral("rs_lines"), monthColumns, QStringLiteral("spno, ym, djtype"));
    Dialect::scratchTable(QStringLiteral("rs_month"), monthColumns);
    Dialect::scratchTable(
        QStringLiteral("rs_fix"),
        QStringLiteral("spno text collate nocase primary key, %1").arg(real.join(QStringLiteral(", "))));
    {
        ReadSnapshot read;
        // The lines are read once, summed per goods, month and type as the month rows hold them.
        SqlQuery::run(QStringLiteral("insert into rs_lines(spno, ym, djtype, cnt, sl, je, cbje) ") +
                      DBFun::MonthSums(QStringLiteral("1=1"), QString(), Dialect::isPostgres()));
        Dialect::scratchFilled(QStringLiteral("rs_lines"));
        // A month row lacks what its sums differ from the lines' (a row of no lines lacks all it has).
        const QString apart = QStringLiteral("abs(l.%1-coalesce(b.%1,0))>1e-9");
        SqlQuery::run(QStringLiteral("insert into rs_month(spno, ym, djtype, cnt, sl, je, cbje)"
                                     " select l.spno, l.ym, l.djtype, l.cnt-coalesce(b.cnt,0), l.sl-coalesce(b.sl,0),"
                                     " l.je-coalesce(b.je,0), l.cbje-coalesce(b.cbje,0) from rs_lines l"
                                     " left join balm b on b.spno=l.spno and b.ym=l.ym and b.djtype=l.djtype"
                                     " where b.spno is null or l.cnt<>coalesce(b.cnt,0) or %1 or %2 or %3")
                          .arg(apart.arg(QStringLiteral("sl")), apart.arg(QStringLiteral("je")),
                               apart.arg(QStringLiteral("cbje"))));
        SqlQuery::run(QStringLiteral("insert into rs_month(spno, ym, djtype, cnt, sl, je, cbje)"
                                     " select spno, ym, djtype, -cnt, -sl, -je, -cbje from balm b"
                                     " where not exists (select 1 from rs_lines l"
                                     " where l.spno=b.spno and l.ym=b.ym and l.djtype=b.djtype)"));
        // The stock rows from the same sums: goods on documents, and stock rows of goods on none
        // (their columns come to 0).
        SqlQuery::run(QStringLiteral("insert into rs_fix(spno, %1) select s.spno, %2 from (select spno,%3"
                                     " from rs_lines where spno<>'' group by spno) s left join bala b on b.spno=s.spno")
                          .arg(columns, lacks.join(QStringLiteral(", ")), s.sums.join(QLatin1Char(','))),
                      s.types);
        SqlQuery::run(
            QStringLiteral("insert into rs_fix(spno, %1) select b.spno, %2 from bala b"
                           " where not exists (select 1 from rs_fix r where r.spno=b.spno)")
                .arg(columns, QStringList(lacks)
                                  .replaceInStrings(QStringLiteral("coalesce(s."), QStringLiteral("coalesce(null+b."))
                                  .join(QStringLiteral(", "))));
        read.commit();
    }
    // The write takes stock rows in its own order while tills take theirs: a server may end one of
    // them as a deadlock. Nothing of it stays then, so the same additions are tried again.
    for (int attempt = 1;; ++attempt) {
        try {
            const int added = writeReorganisation(columns, blank, fix, differs);
            ChangeNotice::Send({QStringLiteral("bala"), QStringLiteral("balm"), QStringLiteral("djd")});
            return added;
        } catch (const DbError &e) {
            if (attempt >= Dialect::saveAttempts() || !Dialect::mayRetry(e.code()))
                throw;
        }
    }
}

} // namespace CbFun
