#pragma once
// The .xlsx writer behind every spreadsheet export: titles in one or two levels (a band title
// merged over its columns), the rows and a bold footer row. It knows no widgets, so the
// command-line program writes reports with it too. Numbers stay numbers with the column's
// decimals; days and moments shown "yyyy-MM-dd[ HH:mm:ss]" become dates in that shape; other
// cells (codes and barcodes among them) are written as text, as shown.

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

struct SheetColumn {
    QString title;
    QString band;    // empty: the title fills both levels
    int width = 100; // pixels on screen
    bool numeric = false;
    QString format; // "0.00" ...
};

struct SheetData {
    QList<SheetColumn> columns;
    int rows = 0;
    // Instead of a number of rows: asked before each row whether there is one (rows read as
    // they are written, from a statement, never all held).
    std::function<bool(int row)> hasRow;
    // Numeric columns: the number (or empty); others: the text as shown.
    std::function<QVariant(int row, int col)> cell;
    bool footer = false;
    // A number (double) for sums and counts, text for fixed texts, empty for nothing.
    std::function<QVariant(int col)> footerValue;
    std::function<QString(int col)> footerFormat;
    // Asked before each row with the rows written so far; false stops the writing (取消 of a
    // long export): no file is written, and an existing file of that name stays as it was.
    std::function<bool(int rowsDone)> goOn;
};

// Writes the file; on failure returns false and the reason in the program's words (stopped:
// "已取消").
bool WriteSheetXlsx(const SheetData &data, const QString &fileName, QString *error = nullptr);
