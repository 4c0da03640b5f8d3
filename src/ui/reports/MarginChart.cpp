/*
 * Draws the two margin charts and prints them. RoundScale picks a rounded range and step, which
 * SetRoundScale applies to a value axis with ticks counted from 0. setData builds fresh charts on
 * every call, puts them into the two chart views and deletes the old charts. print lays the title,
 * the date line and both views out on one page, split 3:2 in width like the screen.
 */
#include "MarginChart.h"

#include "PrintPreview.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QHBoxLayout>
#include <QHorizontalBarSeries>
#include <QLineSeries>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValueAxis>
#include <cmath>

// Example: lo 3, hi 47 gives raw 8.8, power 1, ratio 8.8, step 10 and the range 0 to 50; lo -12,
// hi 130 gives raw 28.4, power 10, step 20 and -20 to 140.
AxisScale RoundScale(double lo, double hi)
{
    // Reversed bounds are accepted by swapping them.
    if (lo > hi)
        std::swap(lo, hi);
    // For example lo = hi = 4 becomes 0 to 4, and lo = hi = 0 becomes 0 to 1.
    if (hi - lo < 1e-9) { // one value (or none): a step around it
        lo = qMin(lo, 0.0);
        hi = qMax(hi, lo + 1);
    }
    // About five steps, rounded to 1, 2 or 5 times a power of ten.
    const double raw = (hi - lo) / 5;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    const double ratio = raw / power;
    // Ratio below 1.5 rounds to 1, below 3 to 2, below 7 to 5, else to 10 times the power.
    const double step = power * (ratio < 1.5 ? 1 : ratio < 3 ? 2 : ratio < 7 ? 5 : 10);
    // The 1e-9 keeps a bound already on a tick from moving out one step through rounding error in
    // the division.
    return {std::floor(lo / step + 1e-9) * step, std::ceil(hi / step - 1e-9) * step, step};
}

void SetRoundScale(QValueAxis *axis, double lo, double hi)
{
    const AxisScale s = RoundScale(lo, hi);
    axis->setRange(s.min, s.max);
    // Ticks counted from 0, so 0 is one of them when the range holds it.
    axis->setTickType(QValueAxis::TicksDynamic);
    axis->setTickAnchor(0);
    axis->setTickInterval(s.step);
    // Steps below 1, such as 0.2, show two decimals; larger steps show whole numbers.
    axis->setLabelFormat(s.step < 1 ? QStringLiteral("%.2f") : QStringLiteral("%.0f"));
}

MarginChart::MarginChart(QWidget *parent) : QWidget(parent)
{
    auto *root = new QVBoxLayout(this);
    auto *buttons = new QHBoxLayout;
    auto *btnPrint = new QPushButton(QStringLiteral("打印图表"), this);
    btnPrint->setObjectName(QStringLiteral("btnPrintChart"));
    buttons->addWidget(btnPrint);
    buttons->addStretch();
    root->addLayout(buttons);
    auto *charts = new QHBoxLayout;
    // Each view starts with an empty chart that setData replaces.
    m_days = new QChartView(new QChart, this);
    m_days->setObjectName(QStringLiteral("chartDays"));
    m_days->setRenderHint(QPainter::Antialiasing);
    m_top = new QChartView(new QChart, this);
    m_top->setObjectName(QStringLiteral("chartTop"));
    m_top->setRenderHint(QPainter::Antialiasing);
    // Stretch 3:2 on screen, matching the 3/5 and 2/5 split used by print.
    charts->addWidget(m_days, 3);
    charts->addWidget(m_top, 2);
    root->addLayout(charts, 1);
    connect(btnPrint, &QPushButton::clicked, this, &MarginChart::preview);
    // Empty data gives both titled charts at once; the value axes then run 0 to 1 in steps of 0.2.
    setData({}, {});
}

QChart *MarginChart::dayChart() const
{
    return m_days->chart();
}

QChart *MarginChart::topChart() const
{
    return m_top->chart();
}

void MarginChart::setData(const QList<StockReports::DayMargin> &days, const QList<StockReports::GoodsProfit> &top)
{
    auto *chart = new QChart;
    chart->setTitle(QStringLiteral("每日销售金额与毛利"));
    auto *sales = new QLineSeries;
    sales->setName(QStringLiteral("销售金额"));
    auto *profit = new QLineSeries;
    profit->setName(QStringLiteral("毛利金额"));
    // Starting both bounds at 0 keeps 0 on the axis even when every value is positive.
    double lo = 0, hi = 0;
    for (const auto &d : days) {
        // Each point sits at noon of its day, between the axis ends of 00:00 on the first day and
        // 23:59 on the last.
        const qreal x = QDateTime(d.day, QTime(12, 0)).toMSecsSinceEpoch();
        sales->append(x, d.sales);
        profit->append(x, d.profit);
        lo = qMin(lo, qMin(d.sales, d.profit));
        hi = qMax(hi, qMax(d.sales, d.profit));
    }
    chart->addSeries(sales);
    chart->addSeries(profit);
    auto *xAxis = new QDateTimeAxis;
    xAxis->setFormat(QStringLiteral("MM-dd"));
    // Without days the time axis keeps its default range.
    if (!days.isEmpty())
        xAxis->setRange(QDateTime(days.first().day, QTime(0, 0)), QDateTime(days.last().day, QTime(23, 59)));
    auto *yAxis = new QValueAxis;
    SetRoundScale(yAxis, lo, hi);
    chart->addAxis(xAxis, Qt::AlignBottom);
    chart->addAxis(yAxis, Qt::AlignLeft);
    for (auto *s : {sales, profit}) {
        s->attachAxis(xAxis);
        s->attachAxis(yAxis);
    }
    // The old chart is deleted only after the view holds the new one, since setChart does not
    // delete the previous chart.
    QChart *old = m_days->chart();
    m_days->setChart(chart);
    delete old;

    auto *bars = new QChart;
    bars->setTitle(QStringLiteral("毛利最多的商品"));
    auto *set = new QBarSet(QStringLiteral("毛利金额"));
    QStringList names;
    // The most profitable at the top of the chart.
    for (auto it = top.crbegin(); it != top.crend(); ++it) {
        *set << it->profit;
        // Goods without a name are labelled by their code.
        names << (it->spname.isEmpty() ? it->spno : it->spname);
    }
    auto *series = new QHorizontalBarSeries;
    series->append(set);
    bars->addSeries(series);
    auto *cat = new QBarCategoryAxis;
    cat->append(names);
    bars->addAxis(cat, Qt::AlignLeft);
    series->attachAxis(cat);
    auto *val = new QValueAxis;
    // As on the day chart, the bar scale includes 0: all-positive profits start at 0, while a loss
    // moves the low end below it.
    double barLo = 0, barHi = 0;
    for (const auto &g : top) {
        barLo = qMin(barLo, g.profit);
        barHi = qMax(barHi, g.profit);
    }
    SetRoundScale(val, barLo, barHi);
    bars->addAxis(val, Qt::AlignBottom);
    series->attachAxis(val);
    bars->legend()->hide();
    old = m_top->chart();
    m_top->setChart(bars);
    delete old;
}

void MarginChart::setPrintTitle(const QString &title, const QString &dateLine)
{
    m_title = title;
    m_dateLine = dateLine;
}

void MarginChart::print(QPrinter *printer)
{
    QPainter p(printer);
    // Drawing starts at the origin of the printable area, so only its size is used.
    const QRect page = printer->pageLayout().paintRectPixels(printer->resolution());
    const QRect area(0, 0, page.width(), page.height());
    QFont f = p.font();
    f.setPointSize(14);
    f.setBold(true);
    p.setFont(f);
    const int line = p.fontMetrics().height();
    p.drawText(QRect(area.left(), area.top(), area.width(), line), Qt::AlignHCenter, m_title);
    f.setPointSize(11);
    f.setBold(false);
    p.setFont(f);
    // The date line starts half a title line below the title's bottom.
    const int top = area.top() + line * 3 / 2;
    p.drawText(QRect(area.left(), top, area.width(), p.fontMetrics().height()), Qt::AlignLeft,
               QStringLiteral("  ") + m_dateLine);
    // One blank line of the smaller font separates the date line from the charts.
    const int chartsTop = top + p.fontMetrics().height() * 2;
    const QRect charts(area.left(), chartsTop, area.width(), area.bottom() - chartsTop);
    // The day chart takes the left three fifths: a 1000 px wide area gives 600 and 400.
    m_days->render(&p, QRect(charts.left(), charts.top(), charts.width() * 3 / 5, charts.height()));
    m_top->render(&p,
                  QRect(charts.left() + charts.width() * 3 / 5, charts.top(), charts.width() * 2 / 5, charts.height()));
}

bool MarginChart::printToPdf(const QString &fileName)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
    // Landscape, as in preview, so the PDF has the same layout as the printed page.
    printer.setPageOrientation(QPageLayout::Landscape);
    print(&printer);
    return true;
}

void MarginChart::preview()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    ShowPrintPreview(this, &printer, [this](QPrinter *pr) { print(pr); });
}
