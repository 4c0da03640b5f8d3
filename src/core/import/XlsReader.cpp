// .xls: the binary workbook of older spreadsheet programs (BIFF8), read with FreeXL. FreeXL
// gives dates as text already and every string as UTF-8.

#include "SheetFormats.h"

#include <QFile>
#include <QFileInfo>
#include <freexl.h>

namespace {

// Closes the FreeXL handle on every return path of ReadXls, including the early error returns
// after freexl_open succeeds.
struct XlsHandle {
    const void *h = nullptr;
    ~XlsHandle()
    {
        if (h)
            freexl_close(h);
    }
};

} // namespace

namespace SheetFormats {

SheetReadResult ReadXls(const QString &path, const SheetRowHandler &row, const SheetLimits &limits)
{
    SheetReadResult r;
    r.format = QStringLiteral("xls");
    // The whole file is held to the single-entry cap, so with the default limits a 300 MB .xls is
    // refused before FreeXL opens it.
    if (QFileInfo(path).size() > limits.maxEntryBytes) {
        r.error = QStringLiteral("文件超过 %1 MB，不予读取").arg(limits.maxEntryBytes / (1024 * 1024));
        return r;
    }
    XlsHandle x;
    const QByteArray name = QFile::encodeName(path);
    if (freexl_open(name.constData(), &x.h) != FREEXL_OK) {
        r.error = QStringLiteral("文件已损坏或不完整，无法作为 .xls 打开");
        return r;
    }
    unsigned int info = 0;
    if (freexl_get_info(x.h, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED) {
        r.error = QStringLiteral("文件有密码保护，请先在电子表格程序中取消密码");
        return r;
    }
    unsigned int rows = 0;
    unsigned short cols = 0;
    if (freexl_select_active_worksheet(x.h, 0) != FREEXL_OK ||
        freexl_worksheet_dimensions(x.h, &rows, &cols) != FREEXL_OK) {
        r.error = QStringLiteral("文件中没有可读的工作表");
        return r;
    }
    // One row beyond maxRows is allowed for the title: with the default 1000000, a sheet of
    // 1000001 rows passes and one of 1000002 is refused.
    if (qint64(rows) > qint64(limits.maxRows) + 1) {
        r.error = TooManyRows(limits);
        return r;
    }
    QList<SheetCell> cells;
    for (unsigned int i = 0; i < rows; ++i) {
        cells.clear();
        bool any = false;
        for (unsigned short c = 0; c < cols; ++c) {
            FreeXL_CellValue v;
            SheetCell cell;
            // One unreadable cell refuses the whole file, and the message names its row counted
            // from 1.
            if (freexl_get_cell_value(x.h, i, c, &v) != FREEXL_OK) {
                r.error = QStringLiteral("文件已损坏（第 %1 行）").arg(i + 1);
                return r;
            }
            switch (v.type) {
            case FREEXL_CELL_INT:
                cell.kind = SheetCell::Number;
                cell.number = v.value.int_value;
                break;
            case FREEXL_CELL_DOUBLE:
                cell.kind = SheetCell::Number;
                cell.number = v.value.double_value;
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
                cell.kind = SheetCell::Text;
                cell.text = QString::fromUtf8(v.value.text_value);
                break;
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                cell.kind = SheetCell::Date;
                cell.text = QString::fromUtf8(v.value.text_value);
                break;
            // Any other cell type stays Empty.
            default:
                break;
            }
            // Numbers also get their text form, so 12.0 reads as "12" wherever only the text is
            // used.
            if (cell.kind == SheetCell::Number)
                cell.text = SheetReader::NumberText(cell.number);
            any = any || !cell.isEmpty();
            cells.append(cell);
        }
        // Rows with no non-empty cell are skipped, yet numbering keeps its place: sheet row index
        // i is always reported as i + 1.
        if (any && !row(int(i) + 1, cells)) {
            r.stopped = true;
            break;
        }
    }
    // ok is set even when the handler stopped early; stopped tells the two cases apart.
    r.ok = true;
    return r;
}

} // namespace SheetFormats
