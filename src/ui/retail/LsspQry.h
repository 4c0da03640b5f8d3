#pragma once
// The retail goods lines ("商品零售明细表") of a range, by category (and below), brand,
// goods and document number.

#include "ReportScreen.h"

class TfrmLsspQry : public TfrmReportBase {
    Q_OBJECT
public:
    explicit TfrmLsspQry(QWidget *parent = nullptr);

protected:
    Report runQuery(const ReportFilter &f) override;
};
