/*
 * Builds the retail document browser: a filtered list of sales with, beneath it, the lines and
 * payments of the current sale side by side. After each query the first row is made current if
 * none is, and both detail tables are loaded for it. Moving the current row reloads them through
 * qryMAfterScroll, and an empty result closes both tables instead.
 */
#include "DjLsQry.h"

#include "ChangeNotice.h"
#include "CoreCall.h"
#include "DataGrid.h"
#include "RetailReports.h"
#include "ScreenRegistry.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

static Report columns()
{
    // With columnsOnly set, the report handed to the base constructor serves for its column layout
    // before any query has run.
    ReportFilter f;
    f.columnsOnly = true;
    return RetailReports::Documents(f);
}

TfrmDjLsQry::TfrmDjLsQry(QWidget *parent)
    : TfrmReportBase(parent, QStringLiteral("零售单据查询"), columns(), QStringLiteral("单据列表"))
{
    addRange(false);
    addText("edtDjno", QStringLiteral("单据编号"));
    addText("edtPsn", QStringLiteral("操作员"));
    addPicker(Member, QStringLiteral("会员"));
    finishFilters();

    auto *details = new QHBoxLayout;
    auto *lines = new QGroupBox(QStringLiteral("明细数据"), this);
    m_gridD = new DataGrid(lines);
    m_gridD->setObjectName(QStringLiteral("gridD"));
    // Document 0 stands for no sale here: the call only lays out the columns of the lines grid,
    // and its rows come later from qryMAfterScroll.
    SetReportColumns(m_gridD, &m_qryD, RetailReports::DocumentLines(0));
    (new QVBoxLayout(lines))->addWidget(m_gridD);
    auto *pays = new QGroupBox(QStringLiteral("收款数据"), this);
    m_gridSk = new DataGrid(pays);
    m_gridSk->setObjectName(QStringLiteral("gridSk"));
    SetReportColumns(m_gridSk, &m_qrySk, RetailReports::DocumentPayments(0));
    (new QVBoxLayout(pays))->addWidget(m_gridSk);
    // Stretch 3 to 1: the lines get three quarters of the band's width and the payments one
    // quarter.
    details->addWidget(lines, 3);
    details->addWidget(pays, 1);
    static_cast<QVBoxLayout *>(layout())->addLayout(details, 1);

    connect(grid(), &DataGrid::currentRowChanged, this, &TfrmDjLsQry::qryMAfterScroll);
    followChanges(ChangeNotice::Sales());
}

Report TfrmDjLsQry::runQuery(const ReportFilter &f)
{
    return RetailReports::Documents(f);
}

void TfrmDjLsQry::afterQuery()
{
    // Without this, the details of the sale chosen before the query would stay on screen under an
    // empty list.
    if (rows().rows() == 0) {
        m_qryD.close();
        m_qrySk.close();
        return;
    }
    // The details follow the current row, so one row must be current before they can load.
    if (grid()->currentRow() < 0)
        grid()->setCurrentRow(0);
    qryMAfterScroll();
}

void TfrmDjLsQry::qryMAfterScroll()
{
    const int row = grid()->currentRow();
    // A row outside the result, such as -1 with no selection, has no pid to load.
    if (row < 0 || row >= rows().rows())
        return;
    const qint64 pid = rows().value(row, QStringLiteral("pid")).toLongLong();
    CoreCall(this, [&] {
        ShowReportRows(&m_qryD, RetailReports::DocumentLines(pid));
        ShowReportRows(&m_qrySk, RetailReports::DocumentPayments(pid));
    });
}

JXC_REGISTER_SCREEN(TfrmDjLsQry);
