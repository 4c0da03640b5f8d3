#pragma once
// The retail goods totals ("商品零售汇总表") of a range, by category (and below) and brand.

#include "MarginReport.h"

class TfrmLsspSum : public TfrmMarginReport {
    Q_OBJECT
public:
    explicit TfrmLsspSum(QWidget *parent = nullptr);
};
