#pragma once
// The retail payments per day, operator and method ("零售收款统计"), with the number of
// payment rows in each.

#include "ReportScreen.h"

class TfrmLsskSum : public TfrmReportBase {
    Q_OBJECT
public:
    explicit TfrmLsskSum(QWidget *parent = nullptr);

protected:
    Report runQuery(const ReportFilter &f) override;
};
