#include "CbFun.h"

#include "DBFun.h"
#include "DocTypes.h"
#include "Sql.h"

#include <QStringList>

namespace CbFun {

void RecountBala()
{
    DBFun::RequireTransaction(QStringLiteral("RecountBala"));
    // From the month rows, which hold the lines' sums per goods and type: the sum per goods
    // and stock column.
    QStringList zero, sums, set;
    QVariantMap types;
    for (const DocTypes::StockColumn &c : DocTypes::StockColumns()) {
        const QString type = QStringLiteral(":t_") + c.column;
        types.insert(type, c.djtype);
        zero << QStringLiteral("%1=0").arg(c.column);
        sums
            << QStringLiteral(" sum(case when djtype=%1 then sl else 0 end) as %2").arg(type, c.column);
        set << QStringLiteral("%1=s.%1").arg(c.column);
    }
    SqlQuery::run(QStringLiteral("update bala set ") + zero.join(QStringLiteral(", ")));
    SqlQuery::run(QStringLiteral("with s as (select spno,%1 from balm group by spno)"
                                 " update bala set %2 from s where bala.spno=s.spno")
                      .arg(sums.join(QLatin1Char(',')), set.join(QStringLiteral(", "))),
                  types);
}

int ReorganiseStock()
{
    Transaction t;
    const qint64 before = SqlQuery::scalar(QStringLiteral("select count(*) from bala")).toLongLong();
    // The one read of every line: the month rows, from which the stock rows are counted.
    DBFun::RebuildMonthSummary();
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
