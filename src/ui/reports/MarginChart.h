#pragma once
// The chart page of the gross margin and retail goods summaries: sales and gross profit per
// day over the range, and the goods that earned the most gross profit. Printed on one
// landscape page with the report's title and date line.

#include "StockReports.h"

#include <QWidget>

class QChart;
class QChartView;
class QPrinter;
class QValueAxis;

// A value axis an owner reads at a glance: ticks on round steps (1, 2 or 5 times a power of
// ten), the ends on a tick, and 0 a tick whenever the values cross it.
struct AxisScale {
    double min = 0, max = 1, step = 1;
};
AxisScale RoundScale(double lo, double hi);
void SetRoundScale(QValueAxis *axis, double lo, double hi);

class MarginChart : public QWidget {
    Q_OBJECT
public:
    explicit MarginChart(QWidget *parent = nullptr);

    void setData(const QList<StockReports::DayMargin> &days, const QList<StockReports::GoodsProfit> &top);
    QChart *dayChart() const;
    QChart *topChart() const;

    // Title and date line of the printed page.
    void setPrintTitle(const QString &title, const QString &dateLine);
    void print(QPrinter *printer);
    bool printToPdf(const QString &fileName);
    void preview(); // "打印图表"

private:
    QChartView *m_days;
    QChartView *m_top;
    QString m_title, m_dateLine;
};
