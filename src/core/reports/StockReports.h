#pragma once
// The stock and profit reports: stock on hand per goods ("库存数量查询"), the stock movement
// of a date range with cost ("库存成本分析") and the gross margin of the goods sold
// ("经营利润分析"). The costs are those of the last cost calculation.

#include "Report.h"

#include <functional>

namespace StockReports {

// Every goods with a stock row: opening, purchased, stocktake and retail quantities and the
// stock on hand by the same formula as posting (all seven columns). Filters: category (that
// category and the ones below it), brand, goods. Ordered by category code and goods code.
Report StockQuery(const ReportFilter &f);

// Opening position (opening balances and every document before the range), the movements in
// the range per document type and the closing position, quantity and cost amount; the unit
// cost from the unrounded closing figures. Filters: category (exact code) and brand. Goods
// with an opening row first in code order, then goods met only in documents.
using Progress = std::function<void(int done, int total)>;
Report StockMovement(const ReportFilter &f, const Progress &progress = {});

// Per goods sold in the range (types 201, 202, 203): quantity, cost, sales amount, gross
// profit and margin per cent (empty when nothing was taken). Filters: category (exact code)
// and brand. Ordered by goods code.
Report GrossMargin(const ReportFilter &f);

// The figures of the chart pages. `retailGoods`: retail sales with the category and the ones
// below it (the retail goods summary); otherwise every sales type with the exact category
// (the gross margin).
struct DayMargin {
    QDate day;
    double sales = 0;  // sum of the line amounts
    double profit = 0; // sales less the line costs, rounded
};
QList<DayMargin> DailyMargin(const ReportFilter &f, bool retailGoods);
struct GoodsProfit {
    QString spno, spname;
    double profit = 0;
};
// The goods with the most gross profit in the range, most first.
QList<GoodsProfit> TopGoodsByProfit(const ReportFilter &f, bool retailGoods, int count);

} // namespace StockReports
