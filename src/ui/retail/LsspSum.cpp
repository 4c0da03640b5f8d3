/*
 * Report screen of retail goods totals with a chart page. RetailReports::GoodsSummary supplies
 * columns and rows, filtered by range, category and brand, and afterQuery redraws the chart from
 * the same filter.
 */
#include "LsspSum.h"

#include "RetailReports.h"
#include "MarginChart.h"
#include "ScreenRegistry.h"
#include "StockReports.h"

static Report columns()
{
    ReportFilter f;
    f.columnsOnly = true;
    return RetailReports::GoodsSummary(f);
}

TfrmLsspSum::TfrmLsspSum(QWidget *parent)
    : TfrmReportBase(parent, QStringLiteral("商品零售汇总表"), columns(), QStringLiteral("商品汇总"))
{
    addRange(true);
    addPicker(Category, QStringLiteral("类别"));
    addPicker(Brand, QStringLiteral("品牌"));
    finishFilters();
    m_chart = new MarginChart(this);
    m_chart->setObjectName(QStringLiteral("chart"));
    addChartPage(m_chart);
}

Report TfrmLsspSum::runQuery(const ReportFilter &f)
{
    return RetailReports::GoodsSummary(f);
}

// The chart follows every query: sales and gross profit per day, and the top goods.
void TfrmLsspSum::afterQuery()
{
    const ReportFilter f = filter();
    // The same filter feeds the daily margin and the ten goods with the highest profit, so the
    // chart's range matches the table's.
    m_chart->setData(StockReports::DailyMargin(f, true), StockReports::TopGoodsByProfit(f, true, 10));
    m_chart->setPrintTitle(report().title, ReportText::DateLine(f.sdt, f.edt));
}

JXC_REGISTER_SCREEN(TfrmLsspSum);
