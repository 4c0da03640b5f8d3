#pragma once
// The stock query ("库存数量查询"): stock on hand per goods with its opening, purchased,
// stocktake and retail quantities, by category (and below), brand or goods.

#include "ReportScreen.h"

class TfrmKcQry : public TfrmReportBase {
    Q_OBJECT
public:
    explicit TfrmKcQry(QWidget *parent = nullptr);

protected:
    Report runQuery(const ReportFilter &f) override;
};
