#pragma once
// The gross margin ("经营利润分析"): per goods sold in the range, quantity, cost, sales,
// gross profit and margin, by category (exact) and brand. Costs are the last cost run's.

#include "ReportScreen.h"

class MarginChart;

class TfrmSpMlb : public TfrmReportBase {
    Q_OBJECT
public:
    explicit TfrmSpMlb(QWidget *parent = nullptr);

protected:
    Report runQuery(const ReportFilter &f) override;
    void afterQuery() override;

public:
    MarginChart *chart() const { return m_chart; }

private:
    MarginChart *m_chart;
};
