#pragma once
// Display formats of list columns: numbers as "0.00", "0.####", "#,##0.00" (or, with no
// format, up to 15 significant digits), dates as "yyyy-MM-dd". Used by the grids, the
// grid printer and the spreadsheet export, so that all three show the same text.

#include <QString>
#include <QVariant>

namespace DisplayFormat {

// Decimals a number format asks for: all of them, and the ones that must be shown ('0').
int MaxDecimals(const QString &fmt);
int MinDecimals(const QString &fmt);
bool IsDateFormat(const QString &fmt); // "yyyy-MM-dd", "yyyy-MM-dd HH:mm" ...

QString Number(double v, const QString &fmt);
// A number format read once, for the cells of a long column.
struct NumberShape {
    bool general = true; // no format: up to 15 significant digits
    int maxDecimals = 0;
    int minDecimals = 0;
    bool thousands = false;
};
NumberShape Shape(const QString &fmt);
QString Number(double v, const NumberShape &shape); // the same text as Number(v, fmt)
// An empty value shows as empty text, whatever the format.
QString Cell(const QVariant &v, bool numeric, const QString &fmt);

} // namespace DisplayFormat
