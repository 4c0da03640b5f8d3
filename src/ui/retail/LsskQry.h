#pragma once
// The retail payment rows ("零售收款明细表") of a range, by payment method and operator.

#include "ReportScreen.h"

class TfrmLsskQry : public TfrmReportBase {
    Q_OBJECT
public:
    explicit TfrmLsskQry(QWidget *parent = nullptr);

protected:
    Report runQuery(const ReportFilter &f) override;
};
