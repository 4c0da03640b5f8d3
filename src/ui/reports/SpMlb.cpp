/*
 * Gross-margin report page. The base screen runs GrossMargin over the date range, category and
 * brand filters. After each query the chart page is refilled from the same filter with the daily
 * sales and margin and the ten most profitable goods.
 */
#include "SpMlb.h"

#include "StockReports.h"
#include "MarginChart.h"
#include "ScreenRegistry.h"
#include "StockReports.h"

// Asks GrossMargin with columnsOnly set, so the base can lay out the grid's columns before any
// query has run.
static Report columns()
{
    ReportFilter f;
    f.columnsOnly = true;
    return StockReports::GrossMargin(f);
}

TfrmSpMlb::TfrmSpMlb(QWidget *parent)
    : TfrmReportBase(parent, QStringLiteral("经营利润分析"), columns(), QStringLiteral("商品列表"))
{
    addRange(true);
    addPicker(Category, QStringLiteral("类别"));
    addPicker(Brand, QStringLiteral("品牌"));
    finishFilters();
    m_chart = new MarginChart(this);
    m_chart->setObjectName(QStringLiteral("chart"));
    addChartPage(m_chart);
}

Report TfrmSpMlb::runQuery(const ReportFilter &f)
{
    return StockReports::GrossMargin(f);
}

// The chart follows every query: sales and gross profit per day, and the top goods.
void TfrmSpMlb::afterQuery()
{
    const ReportFilter f = filter();
    m_chart->setData(StockReports::DailyMargin(f, false), StockReports::TopGoodsByProfit(f, false, 10));
    m_chart->setPrintTitle(report().title, ReportText::DateLine(f.sdt, f.edt));
}

JXC_REGISTER_SCREEN(TfrmSpMlb);
