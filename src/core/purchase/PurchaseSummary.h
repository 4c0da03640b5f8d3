#pragma once
// The purchase summary ("商品进货汇总表"): live purchase receipts of a date range totalled per
// goods, optionally for one vendor. Voided receipts are not counted; a reversal's negative
// lines reduce the totals.

#include "DocQuery.h"

#include <QDate>
#include <QList>
#include <QString>

namespace PurchaseSummary {

struct Row {
    QString spno, spname, spmodal, spdw;
    double sl = 0; // total quantity
    double je = 0; // total amount, rounded to 2 decimals
};

// Columns: spno, spname, spmodal, spdw, sl, je; ordered by spno. sellerno empty: every vendor.
BoundSql SummarySql(const QDate &sdt, const QDate &edt, const QString &sellerno);
QList<Row> Summarise(const QDate &sdt, const QDate &edt, const QString &sellerno);

// The screen's starting range: the first day of the month of `today`, and `today`.
QPair<QDate, QDate> DefaultRange(const QDate &today);
// The two lines printed above the list: "日期：" + start + " 至 " + end, and "厂商：" + the
// vendor's name or "全部".
QStringList PrintLines(const QDate &sdt, const QDate &edt, const QString &sellername);

} // namespace PurchaseSummary
