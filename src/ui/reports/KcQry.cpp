/*
 * Stock quantity query screen: the shared report screen with category, brand and goods pickers and
 * no date range, whose list is re-run when balance or goods data change after a first query.
 */
#include "KcQry.h"

#include "ScreenRegistry.h"
#include "StockReports.h"

static Report columns()
{
    ReportFilter f;
    f.columnsOnly = true;
    return StockReports::StockQuery(f);
}

TfrmKcQry::TfrmKcQry(QWidget *parent)
    : TfrmReportBase(parent, QStringLiteral("库存数量查询"), columns(), QStringLiteral("库存列表"))
{
    addPicker(Category, QStringLiteral("类别"));
    addPicker(Brand, QStringLiteral("品牌"));
    addPicker(Goods, QStringLiteral("商品"));
    finishFilters();
    followChanges(QStringList{QStringLiteral("bala"), QStringLiteral("goods")});
}

Report TfrmKcQry::runQuery(const ReportFilter &f)
{
    return StockReports::StockQuery(f);
}

JXC_REGISTER_SCREEN(TfrmKcQry);
