#include "CbFun.h"

#include "DBFun.h"
#include "DocumentEditor.h"
#include "Sql.h"

namespace CbFun {

void RecountBala()
{
    SqlQuery::run(QStringLiteral("update bala set grsl=0, fgsl=0, pdsl=0, xssl=0, fxsl=0, lssl=0"));
    // One pass over the document lines: the sum per goods and stock column. Documents drive
    // the join, so the lines are read in the order they were written.
    SqlQuery::run(QStringLiteral(
        "with s as (select d.spno as spno,"
        " sum(case when m.djtype='101' then coalesce(d.sl,0) else 0 end) as grsl,"
        " sum(case when m.djtype='102' then coalesce(d.sl,0) else 0 end) as fgsl,"
        " sum(case when m.djtype='302' then coalesce(d.sl,0) else 0 end) as pdsl,"
        " sum(case when m.djtype='201' then coalesce(d.sl,0) else 0 end) as xssl,"
        " sum(case when m.djtype='202' then coalesce(d.sl,0) else 0 end) as fxsl,"
        " sum(case when m.djtype='203' then coalesce(d.sl,0) else 0 end) as lssl"
        " from djm m cross join djd d on m.pid=d.pid group by d.spno)"
        " update bala set grsl=s.grsl, fgsl=s.fgsl, pdsl=s.pdsl, xssl=s.xssl, fxsl=s.fxsl, lssl=s.lssl"
        " from s where bala.spno=s.spno"));
}

int ReorganiseStock()
{
    Transaction t;
    const qint64 before = SqlQuery::scalar(QStringLiteral("select count(*) from bala")).toLongLong();
    DBFun::EnsureBalaRows();
    const qint64 after = SqlQuery::scalar(QStringLiteral("select count(*) from bala")).toLongLong();
    RecountBala();
    // Receipts stored before purchase lines carried their unit cost get it now, so that
    // first-in-first-out costing prices their layers at what was paid.
    SqlQuery::run(QStringLiteral("update djd set inprice=price where inprice is null"
                                 " and pid in (select m.pid from djm m where m.djtype=:t)"),
                  {{QStringLiteral(":t"), DocTypes::Purchase}});
    t.commit();
    return static_cast<int>(after - before);
}

} // namespace CbFun
