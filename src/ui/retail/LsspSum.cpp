#include "LsspSum.h"

#include "RetailReports.h"
#include "ScreenRegistry.h"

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
}

Report TfrmLsspSum::runQuery(const ReportFilter &f)
{
    return RetailReports::GoodsSummary(f);
}

JXC_REGISTER_SCREEN(TfrmLsspSum);
