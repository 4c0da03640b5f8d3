/*
 * Stock cost analysis screen: a month-to-date range with cost watching and category and brand
 * pickers, plus a progress bar on a new row under the filter area. runQuery hands StockMovement a
 * callback that drives the bar through BusyProgress, then shows the bar full once the report is
 * built.
 */
#include "KcSumCb.h"

#include "BusyProgress.h"
#include "ChangeNotice.h"
#include "ScreenRegistry.h"
#include "StockReports.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>

static Report columns()
{
    ReportFilter f;
    f.columnsOnly = true;
    return StockReports::StockMovement(f);
}

TfrmKcSumCb::TfrmKcSumCb(QWidget *parent)
    : TfrmReportBase(parent, QStringLiteral("库存成本分析"), columns(), QStringLiteral("商品列表"))
{
    addRange(true);
    watchCosts();
    addPicker(Category, QStringLiteral("类别"));
    addPicker(Brand, QStringLiteral("品牌"));
    finishFilters();
    followChanges(ChangeNotice::Documents() << QStringLiteral("kjq") << QStringLiteral("goods"));
    // The bar takes the first row below the filters and buttons already placed, with its label in
    // column 0 and the bar spanning columns 1-5.
    auto *layout = qobject_cast<QGridLayout *>(opsFrame()->layout());
    const int row = layout->rowCount();
    layout->addWidget(new QLabel(QStringLiteral("进度指示："), opsFrame()), row, 0);
    m_bar = new QProgressBar(opsFrame());
    m_bar->setObjectName(QStringLiteral("ProgressBar1"));
    m_bar->setValue(0);
    layout->addWidget(m_bar, row, 1, 1, 5);
}

Report TfrmKcSumCb::runQuery(const ReportFilter &f)
{
    // The maximum starts at 4; each callback replaces it with the total the movement query
    // reports.
    BusyProgress busy(m_bar, 4);
    Report r = StockReports::StockMovement(f, [&busy](int done, int total) {
        busy.setMaximum(total);
        busy.setValue(done);
    });
    m_bar->setValue(m_bar->maximum()); // the last step may fall between two repaints
    return r;
}

JXC_REGISTER_SCREEN(TfrmKcSumCb);
