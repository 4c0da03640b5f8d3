#pragma once
// The rows of one report screen, worked out in core: its columns (field, title, the band
// title over it, display format, footer) and its rows, the values in column order. Screens
// show them in a grid; jxc-admin writes them to a file.

#include "RecordTable.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

struct ReportColumn {
    enum Footer { NoFooter, Sum, Count, Text }; // Count: the number of rows
    QString field;
    QString title;
    int width = 100;
    QString format;       // "0.00" or empty (the value as it is)
    bool numeric = false; // a quantity or amount
    Footer footer = NoFooter;
    QString footerText; // for Text: "合计："
    QString band;       // the title over this column and its neighbours (two-level titles)
    bool shown = true;  // carried in the rows but not shown (category code of the stock query)
};

struct Report {
    QString section; // the screen's name for its column settings ("KcQry")
    QString title;   // the printed page header
    QList<ReportColumn> columns;
    QList<QVariantList> rows;
    // A long list asked for in pages (ReportFilter::paged): its statement, the rows left empty.
    PagedSource paged;
    bool isPaged() const { return !paged.select.isEmpty(); }

    int indexOf(const QString &field) const;
    QStringList fields() const;
    // The fields of a table that shows the report: numbers as numbers, the rest as text.
    QList<RecordField> recordFields() const;
    QVariant value(int row, const QString &field) const;
    double number(int row, const QString &field) const; // empty as 0
    double sum(const QString &field) const;
    // A cell as the list shows it: numbers in the column's format, empty values empty.
    QString text(int row, int col) const;
    QString footer(int col) const;
    bool hasFooter() const;
};

// Every filter of the report screens; each report reads the ones it has, and an empty value
// filters nothing. Dates run from 00:00:00 of sdt to 23:59:59 of edt.
struct ReportFilter {
    QDate sdt, edt;
    QString typeno;           // category code
    QString brandno;          // brand code
    QString spno;             // goods code
    QString membercode;       // member card
    QString skno;             // payment method
    QString djno;             // document number, exact
    QString oper;             // operator (psn_dj), exact
    bool columnsOnly = false; // only the columns (a screen setting up its grid)
    bool paged = false;       // a screen that reads a long list in pages: its statement, no rows
};

namespace ReportText {
// "日期：" + start + " 至 " + end, the line printed above a list.
QString DateLine(const QDate &sdt, const QDate &edt);
// The report as comma-separated text (UTF-8 with a byte-order mark, for spreadsheets): a title
// row ("期初-数量" under a band), the rows, and the footer row when the report has one.
QByteArray Csv(const Report &r);
// The same written to a file as it is made. A long list asked for in pages is read from its
// statement row by row (here and in WriteXlsx), never held whole. False with the reason in
// `why`; `rows`: the rows written.
bool WriteCsv(const Report &r, const QString &path, QString *why, qsizetype *rows = nullptr);
// The report as a spreadsheet: numbers as numbers, dates as dates, codes as text; the footer
// row when the report has one. False with the reason in `why`.
bool WriteXlsx(const Report &r, const QString &path, QString *why, qsizetype *rows = nullptr);
} // namespace ReportText
