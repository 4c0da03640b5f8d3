#include "SpMlb.h"

#include "ScreenRegistry.h"
#include "StockReports.h"

TfrmSpMlb::TfrmSpMlb(QWidget *parent)
    : TfrmMarginReport(parent, QStringLiteral("经营利润分析"), QStringLiteral("商品列表"), &StockReports::GrossMargin,
                       false)
{
}

JXC_REGISTER_SCREEN(TfrmSpMlb);
