/*
 * Report screen of retail payment rows. The columns come from RetailReports::Payments run with
 * columnsOnly; each query calls it again with range, payment-method and operator filters, and
 * sales change notices are followed.
 */
#include "LsskQry.h"

#include "ChangeNotice.h"
#include "RetailReports.h"
#include "ScreenRegistry.h"

static Report columns()
{
    ReportFilter f;
    f.columnsOnly = true;
    return RetailReports::Payments(f);
}

TfrmLsskQry::TfrmLsskQry(QWidget *parent)
    : TfrmReportBase(parent, QStringLiteral("零售收款明细表"), columns(), QStringLiteral("收款明细"))
{
    addRange(false);
    addPayMethods();
    addText("edtPsn", QStringLiteral("操作员"));
    finishFilters();
    followChanges(ChangeNotice::Sales());
}

Report TfrmLsskQry::runQuery(const ReportFilter &f)
{
    return RetailReports::Payments(f);
}

JXC_REGISTER_SCREEN(TfrmLsskQry);
