/*
 * Report screen of payment totals. RetailReports::PaymentSummary gives the columns (columnsOnly)
 * and each result, filtered by range, payment methods and operator.
 */
#include "LsskSum.h"

#include "RetailReports.h"
#include "ScreenRegistry.h"

static Report columns()
{
    ReportFilter f;
    f.columnsOnly = true;
    return RetailReports::PaymentSummary(f);
}

TfrmLsskSum::TfrmLsskSum(QWidget *parent)
    : TfrmReportBase(parent, QStringLiteral("零售收款统计"), columns(), QStringLiteral("收款统计"))
{
    addRange(false);
    addPayMethods();
    addText("edtPsn", QStringLiteral("操作员"));
    finishFilters();
}

Report TfrmLsskSum::runQuery(const ReportFilter &f)
{
    return RetailReports::PaymentSummary(f);
}

JXC_REGISTER_SCREEN(TfrmLsskSum);
