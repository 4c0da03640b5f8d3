#pragma once
// Reading the first worksheet of a spreadsheet a shop brings along: .xlsx (a zip of XML
// parts), .xls (the older binary workbook, through FreeXL) or .csv (UTF-8 with or without a
// byte-order mark, else GB18030). Rows are handed over one at a time, so a big file never sits
// in memory whole. Hostile files are refused in words before they are read: a zip entry that
// inflates beyond 200 MB (counted while inflating, not trusted from the header), an entry name
// that climbs out of the archive ("../", "/etc/..."), more than a million rows.

#include <QList>
#include <QString>
#include <functional>

struct SheetCell {
    enum Kind : unsigned char { Empty, Text, Number, Date };
    Kind kind = Empty;
    QString text;      // Text and Date ("yyyy-MM-dd" or "yyyy-MM-dd HH:mm:ss"); Number: as written below
    double number = 0; // Number
    bool isEmpty() const { return kind == Empty || (kind == Text && text.trimmed().isEmpty()); }
};

// A rectangle of merged cells, rows and columns counted from 0.
struct SheetMerge {
    int row1 = 0, col1 = 0, row2 = 0, col2 = 0;
};

struct SheetLimits {
    qint64 maxEntryBytes = 200LL * 1024 * 1024; // one zip entry, inflated
    int maxRows = 1000000;                      // data rows after the title row
    qint64 maxStringChars = 48LL * 1024 * 1024; // the shared strings of a workbook, together
};

struct SheetReadResult {
    bool ok = false;
    bool stopped = false; // the row handler asked to stop
    QString error;        // in the program's words
    QList<SheetMerge> merges;
    QString format; // "xlsx", "xls", "csv"
};

// `row` gets each non-empty row: its number as the spreadsheet shows it (from 1) and its
// cells from column A; it returns false to stop reading (not an error).
using SheetRowHandler = std::function<bool(int rowNumber, const QList<SheetCell> &cells)>;

namespace SheetReader {

SheetReadResult Read(const QString &path, const SheetRowHandler &row, const SheetLimits &limits = {});
// The same, with the file read on a thread of its own while `row` works, on the calling
// thread, on the rows read so far: a long import waits on the slower of the two, not on both.
// At most a few thousand rows wait between them. `meanwhile`, when given, runs on the calling
// thread first, while the reader opens the file and reads its strings (an import reads what
// the shop holds then); whatever it throws stops the reader and is thrown on.
SheetReadResult ReadAhead(const QString &path, const SheetRowHandler &row, const SheetLimits &limits = {},
                          const std::function<void()> &meanwhile = {});

// A number as a spreadsheet would show it in a text column: whole numbers without decimals
// (6901234567890), others with up to 15 significant digits.
QString NumberText(double v);
// "A", "B", … "AA" for the column index from 0.
QString ColumnName(int col);

} // namespace SheetReader
