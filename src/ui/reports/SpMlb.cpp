#include "SpMlb.h"

#include "StockReports.h"
#include "ScreenRegistry.h"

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
}

Report TfrmSpMlb::runQuery(const ReportFilter &f)
{
    return StockReports::GrossMargin(f);
}

JXC_REGISTER_SCREEN(TfrmSpMlb);
