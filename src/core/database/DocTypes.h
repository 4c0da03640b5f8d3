#pragma once
// Document types: the three-character codes stored in djm.djtype, and the one table of
// which stock balance column (bala) each type feeds and how that column counts in stock.
// Posting, the stock on hand and the stock rebuild all read this table.

#include <QList>
#include <QString>

namespace DocTypes {
inline const QString Purchase = QStringLiteral("101");      // 进货单
inline const QString PurchaseOther = QStringLiteral("102"); // purchase side; no screen makes it
inline const QString Sale = QStringLiteral("201");          // sales side; no screen makes it
inline const QString SaleOther = QStringLiteral("202");     // sales side; no screen makes it
inline const QString Retail = QStringLiteral("203");        // 前台零售 (with return and gift lines)
inline const QString CostOutbound = QStringLiteral("301");  // outbound, known only to costing; no stock column
inline const QString Stocktake = QStringLiteral("302");     // 盘点单: each line is the counted change
inline const QString CostInbound = QStringLiteral("501");   // inbound, known only to costing; no stock column

// A bala column fed by one document type: the type's line quantities add up in it, and it
// enters the stock on hand with `sign` (+1 or -1).
struct StockColumn {
    QString djtype;
    QString column;
    int sign;
};
// Every type with a stock column, in the column order of bala (grsl fgsl pdsl xssl fxsl lssl).
const QList<StockColumn> &StockColumns();
// The bala column fed by a document type; empty when the type has none.
QString StockColumnOf(const QString &djtype);
// SQL expression of the stock on hand of a bala row: qcsl plus or minus every type column,
// empty values as 0. `alias` is the table alias of bala ("b"), or empty.
QString StockOnHandSql(const QString &alias = QString());
} // namespace DocTypes
