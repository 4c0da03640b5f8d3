/*
 * Maps each document type to the bala column it feeds and builds the stock-on-hand SQL from that
 * same list, so a type added to StockColumns reaches both the lookup and the sum.
 */
#include "DocTypes.h"

namespace DocTypes {

const QList<StockColumn> &StockColumns()
{
    static const QList<StockColumn> columns = {
        {Purchase, QStringLiteral("grsl"), +1},  {PurchaseOther, QStringLiteral("fgsl"), +1},
        {Stocktake, QStringLiteral("pdsl"), +1}, {Sale, QStringLiteral("xssl"), -1},
        {SaleOther, QStringLiteral("fxsl"), -1}, {Retail, QStringLiteral("lssl"), -1},
    };
    return columns;
}

QString StockColumnOf(const QString &djtype)
{
    // Trimmed so that a padded code such as "203 " still matches.
    const QString t = djtype.trimmed();
    for (const StockColumn &c : StockColumns())
        if (c.djtype == t)
            return c.column;
    // Empty for 301, 501 or an unknown code.
    return QString();
}

QString StockOnHandSql(const QString &alias)
{
    const QString p = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
    QString sql = QStringLiteral("coalesce(%1qcsl,0)").arg(p);
    for (const StockColumn &c : StockColumns()) {
        const QString op = c.sign > 0 ? QStringLiteral("+") : QStringLiteral("-");
        // With alias "b" this gives coalesce(b.qcsl,0)+coalesce(b.grsl,0)+…-coalesce(b.lssl,0).
        sql += QStringLiteral("%1coalesce(%2%3,0)").arg(op, p, c.column);
    }
    return sql;
}

} // namespace DocTypes
