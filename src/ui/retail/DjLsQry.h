#pragma once
// The retail document browser ("零售单据查询"): the sales of a range by number, operator and
// member, and below them the lines ("明细数据") and the payments ("收款数据") of the current
// sale, reloaded as the current sale changes (not while the list prints).

#include "ReportScreen.h"

class TfrmDjLsQry : public TfrmReportBase {
    Q_OBJECT
public:
    explicit TfrmDjLsQry(QWidget *parent = nullptr);

    DataGrid *linesGrid() const { return m_gridD; }
    DataGrid *paymentsGrid() const { return m_gridSk; }

protected:
    Report runQuery(const ReportFilter &f) override;
    void afterQuery() override;

private:
    void qryMAfterScroll();
    RecordTable m_qryD, m_qrySk;
    DataGrid *m_gridD, *m_gridSk;
};
