#pragma once
// Spreadsheet files made by the tests themselves: an .xlsx put together part by part (so a
// test can plant shared and inline strings, date styles, merged cells or hostile entries), a
// minimal .xls (a compound document holding a BIFF8 workbook, the format FreeXL reads) and
// csv files in a given encoding.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

namespace SheetFiles {

using Parts = QList<QPair<QString, QByteArray>>; // entry name → content

// A zip of the given entries (deflated).
void WriteZip(const QString &path, const Parts &parts);

// The parts of a workbook whose first sheet is `sheetXml` (the <sheetData> and whatever
// follows it), with `sharedStrings` as its string table. Styles: s="1" is a date (numFmtId
// 14), s="2" a custom date format "yyyy/m/d". The sheet lives at xl/worksheets/data.xml,
// found only through the relations.
Parts Workbook(const QString &sheetXml, const QStringList &sharedStrings = {});

// One row of inline-string cells: <row r="n"><c r="A1" t="inlineStr">…
QString InlineRow(int row, const QStringList &cells);

// One row of cells: numbers (double, int) as numbers, a QDate as a date-styled number, texts inline.
QString Row(int row, const QVariantList &cells);

// A BIFF8 .xls: strings through the shared string table, numbers as numbers; a QDate
// written as a date-styled number.
void WriteXls(const QString &path, const QList<QVariantList> &rows);

// Rows joined by commas (cells quoted when needed), in UTF-8 (with a BOM) or GB18030.
void WriteCsv(const QString &path, const QList<QStringList> &rows, const char *encoding, bool bom = false);

} // namespace SheetFiles
