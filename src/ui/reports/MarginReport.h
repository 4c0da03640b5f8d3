#pragma once
// A goods report with a chart page beside its list: sales and gross profit per day over the
// range and the goods that earned most. The gross margin and the retail goods summary are
// both one of these, each with its own query.

#include "ReportScreen.h"

class MarginChart;

class TfrmMarginReport : public TfrmReportBase {
    Q_OBJECT
public:
    using Query = Report (*)(const ReportFilter &);
    // `retailGoods`: the chart counts retail sales only (the retail summary) rather than all sales.
    TfrmMarginReport(QWidget *parent, const QString &title, const QString &listTitle, Query query, bool retailGoods);

    MarginChart *chart() const { return m_chart; }

protected:
    Report runQuery(const ReportFilter &f) override { return m_query(f); }
    // The chart follows every query.
    void afterQuery() override;

private:
    Query m_query;
    bool m_retailGoods;
    MarginChart *m_chart;
};
