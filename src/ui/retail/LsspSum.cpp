#include "LsspSum.h"

#include "RetailReports.h"
#include "ScreenRegistry.h"

TfrmLsspSum::TfrmLsspSum(QWidget *parent)
    : TfrmMarginReport(parent, QStringLiteral("商品零售汇总表"), QStringLiteral("商品汇总"),
                       &RetailReports::GoodsSummary, true)
{
}

JXC_REGISTER_SCREEN(TfrmLsspSum);
