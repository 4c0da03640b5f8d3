#pragma once
// The gross margin ("经营利润分析"): per goods sold in the range, quantity, cost, sales,
// gross profit and margin, by category (exact) and brand. Costs are the last cost run's.

#include "MarginReport.h"

class TfrmSpMlb : public TfrmMarginReport {
    Q_OBJECT
public:
    explicit TfrmSpMlb(QWidget *parent = nullptr);
};
