/*
 * Report screen of retail goods lines. RetailReports::GoodsLines supplies the columns with
 * columnsOnly and each result, filtered by range, category, brand, goods and document number;
 * sales change notices are followed.
 */
#include "LsspQry.h"

#include "ChangeNotice.h"
#include "RetailReports.h"
#include "ScreenRegistry.h"

static Report columns()
{
    ReportFilter f;
    f.columnsOnly = true;
    return RetailReports::GoodsLines(f);
}

TfrmLsspQry::TfrmLsspQry(QWidget *parent)
    : TfrmReportBase(parent, QStringLiteral("商品零售明细表"), columns(), QStringLiteral("商品明细"))
{
    addRange(false);
    addPicker(Category, QStringLiteral("类别"));
    addPicker(Brand, QStringLiteral("品牌"));
    addPicker(Goods, QStringLiteral("商品"));
    addText("edtDjno", QStringLiteral("单号"));
    finishFilters();
    followChanges(ChangeNotice::Sales());
}

Report TfrmLsspQry::runQuery(const ReportFilter &f)
{
    return RetailReports::GoodsLines(f);
}

JXC_REGISTER_SCREEN(TfrmLsspQry);
