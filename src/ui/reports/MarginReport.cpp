/*
 * Margin report screen around a query passed in: the list's columns come from running that query
 * with columnsOnly, and the same query fills the list. After each query, afterQuery rebuilds the
 * chart page from the daily margins and the ten goods with most profit for the same filter, then
 * sets the chart's print title and date line.
 */
#include "MarginReport.h"

#include "MarginChart.h"
#include "StockReports.h"

namespace {
Report columnsOf(TfrmMarginReport::Query query)
{
    ReportFilter f;
    f.columnsOnly = true;
    return query(f);
}
} // namespace

TfrmMarginReport::TfrmMarginReport(QWidget *parent, const QString &title, const QString &listTitle, Query query,
                                   bool retailGoods)
    : TfrmReportBase(parent, title, columnsOf(query), listTitle), m_query(query), m_retailGoods(retailGoods)
{
    addRange(true);
    watchCosts();
    addPicker(Category, QStringLiteral("类别"));
    addPicker(Brand, QStringLiteral("品牌"));
    finishFilters();
    m_chart = new MarginChart(this);
    m_chart->setObjectName(QStringLiteral("chart"));
    addChartPage(m_chart);
}

void TfrmMarginReport::afterQuery()
{
    const ReportFilter f = filter();
    // Both chart queries use the filter of the list just shown; 10 is the number of goods in the
    // bar chart.
    m_chart->setData(StockReports::DailyMargin(f, m_retailGoods), StockReports::TopGoodsByProfit(f, m_retailGoods, 10));
    m_chart->setPrintTitle(report().title, ReportText::DateLine(f.sdt, f.edt));
}
