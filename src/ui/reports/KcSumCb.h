#pragma once
// The stock cost analysis ("库存成本分析"): per goods, the opening position, the movements of
// the range per kind of document and the closing position with its unit cost, under
// two-level titles; a progress bar follows the long phases.

#include "ReportScreen.h"

class QProgressBar;

class TfrmKcSumCb : public TfrmReportBase {
    Q_OBJECT
public:
    explicit TfrmKcSumCb(QWidget *parent = nullptr);
    QProgressBar *progressBar() const { return m_bar; }

protected:
    Report runQuery(const ReportFilter &f) override;

private:
    QProgressBar *m_bar;
};
