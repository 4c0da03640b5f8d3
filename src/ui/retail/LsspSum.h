#pragma once
// The retail goods totals ("商品零售汇总表") of a range, by category (and below) and brand.

#include "ReportScreen.h"

class MarginChart;

class TfrmLsspSum : public TfrmReportBase {
    Q_OBJECT
public:
    explicit TfrmLsspSum(QWidget *parent = nullptr);

protected:
    Report runQuery(const ReportFilter &f) override;
    void afterQuery() override;

public:
    MarginChart *chart() const { return m_chart; }

private:
    MarginChart *m_chart;
};
