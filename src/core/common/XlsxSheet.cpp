#include "XlsxSheet.h"

#include "DisplayFormat.h"
#include "MyFun.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <xlsxwriter.h>

namespace {
// The spreadsheet number format of a column format, or empty for "General" (the value is
// then rounded to the format's decimals instead).
QString sheetFormat(const QString &fmt)
{
    if (fmt.isEmpty() || DisplayFormat::MaxDecimals(fmt) != DisplayFormat::MinDecimals(fmt))
        return QString();
    return fmt;
}

double sheetNumber(double v, const QString &fmt)
{
    return fmt.isEmpty() ? v : MyFun::RoundMoney(DisplayFormat::MaxDecimals(fmt), v);
}

class Sheet {
public:
    // Rows go to the file as they are written, strings inline: a long list neither waits on
    // a table of shared strings nor stays in memory. Rows must then be written in order.
    explicit Sheet(const QString &path) : m_path(path.toUtf8())
    {
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        m_book = workbook_new_opt(m_path.constData(), &options);
    }
    ~Sheet()
    {
        if (m_book)
            workbook_close(m_book);
    }
    bool ok() const { return m_book; }
    lxw_worksheet *addSheet() { return workbook_add_worksheet(m_book, nullptr); }
    lxw_format *format(const QString &num, bool bold)
    {
        const QString key = num + (bold ? QStringLiteral("|b") : QString());
        if (lxw_format *f = m_formats.value(key))
            return f;
        lxw_format *f = workbook_add_format(m_book);
        if (!num.isEmpty())
            format_set_num_format(f, num.toUtf8().constData());
        if (bold)
            format_set_bold(f);
        m_formats.insert(key, f);
        return f;
    }
    // Lets go of the book without writing it.
    void discard()
    {
        lxw_workbook_free(m_book);
        m_book = nullptr;
    }
    lxw_error close()
    {
        const lxw_error e = workbook_close(m_book);
        m_book = nullptr;
        return e;
    }

private:
    QByteArray m_path;
    lxw_workbook *m_book = nullptr;
    QHash<QString, lxw_format *> m_formats;
};

// A text shown as a day ("2026-01-05") or a moment ("2026-01-05 15:59:16"): the spreadsheet
// gets a real date in the same shape, so it sorts and filters as one.
bool dateCell(const QString &text, lxw_datetime *out, bool *withTime)
{
    if (text.size() < 10 || text.at(4) != QLatin1Char('-'))
        return false;
    static const QRegularExpression re(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})(?: (\\d{2}):(\\d{2})(?::(\\d{2}))?)?$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return false;
    const QDate day(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!day.isValid())
        return false;
    *withTime = m.hasCaptured(4);
    *out = {day.year(), day.month(), day.day(), m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toDouble()};
    return true;
}

void writeText(lxw_worksheet *ws, int row, int col, const QString &text, lxw_format *f)
{
    if (!text.isEmpty())
        worksheet_write_string(ws, lxw_row_t(row), lxw_col_t(col), text.left(32767).toUtf8().constData(), f);
}
} // namespace

bool WriteSheetXlsx(const SheetData &data, const QString &fileName, QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    // The writer finds a missing folder only when it closes the book, and then prints its own
    // English line; the folder is looked at first.
    const QString folder = QFileInfo(fileName).absolutePath();
    if (!QFileInfo(folder).isDir())
        return fail(QStringLiteral("文件夹 %1 不存在").arg(QDir::toNativeSeparators(folder)));
    Sheet book(fileName);
    if (!book.ok())
        return fail(QStringLiteral("无法创建文件 %1").arg(fileName));
    lxw_worksheet *ws = book.addSheet();
    lxw_format *bold = book.format(QString(), true);
    lxw_format *dayOnly = book.format(QStringLiteral("yyyy-mm-dd"), false);
    lxw_format *dateTime = book.format(QStringLiteral("yyyy-mm-dd hh:mm:ss"), false);

    QList<int> cols;
    bool bands = false;
    for (int c = 0; c < data.columns.size(); ++c) {
        cols.append(c);
        bands = bands || !data.columns.at(c).band.isEmpty();
    }
    auto column = [&data](int c) -> const SheetColumn & { return data.columns.at(c); };

    // Titles: with bands, a band row above the titles; columns without a band span both. Row
    // by row: the band row with its merged bands, then the titles with the columns spanning both.
    for (int k = 0; k < cols.size(); ++k)
        worksheet_set_column(ws, lxw_col_t(k), lxw_col_t(k), qMax(4.0, column(cols[k]).width / 7.0), nullptr);
    const int titleRow = bands ? 1 : 0;
    auto bandEnd = [&](int k) {
        int last = k;
        while (last + 1 < cols.size() && column(cols[last + 1]).band == column(cols[k]).band)
            ++last;
        return last;
    };
    if (!bands) {
        for (int k = 0; k < cols.size(); ++k)
            writeText(ws, 0, k, column(cols[k]).title, bold);
    } else {
        for (int k = 0; k < cols.size(); ++k) {
            const SheetColumn &gc = column(cols[k]);
            if (gc.band.isEmpty()) {
                writeText(ws, 0, k, gc.title, bold);
                continue;
            }
            const int last = bandEnd(k);
            if (last > k)
                worksheet_merge_range(ws, 0, lxw_col_t(k), 0, lxw_col_t(last), gc.band.toUtf8().constData(), bold);
            else
                writeText(ws, 0, k, gc.band, bold);
            k = last;
        }
        for (int k = 0; k < cols.size(); ++k) {
            const SheetColumn &gc = column(cols[k]);
            if (gc.band.isEmpty())
                worksheet_merge_range(ws, 0, lxw_col_t(k), 1, lxw_col_t(k), gc.title.toUtf8().constData(), bold);
            else
                writeText(ws, 1, k, gc.title, bold);
        }
    }

    QList<lxw_format *> cellFormats;
    for (int c : cols)
        cellFormats.append(column(c).numeric && !sheetFormat(column(c).format).isEmpty()
                               ? book.format(sheetFormat(column(c).format), false)
                               : nullptr);
    int rows = 0; // written
    for (; data.hasRow ? data.hasRow(rows) : rows < data.rows; ++rows) {
        const int r = rows;
        if (data.goOn && !data.goOn(r)) {
            book.discard();
            return fail(QStringLiteral("已取消"));
        }
        const int sheetRow = titleRow + 1 + r;
        for (int k = 0; k < cols.size(); ++k) {
            const int c = cols[k];
            const QVariant v = data.cell(r, c);
            if (column(c).numeric) {
                if (!v.isNull())
                    worksheet_write_number(ws, lxw_row_t(sheetRow), lxw_col_t(k),
                                           sheetNumber(v.toDouble(), column(c).format), cellFormats[k]);
            } else {
                const QString text = v.toString();
                lxw_datetime when;
                bool withTime = false;
                if (dateCell(text, &when, &withTime))
                    worksheet_write_datetime(ws, lxw_row_t(sheetRow), lxw_col_t(k), &when,
                                             withTime ? dateTime : dayOnly);
                else
                    writeText(ws, sheetRow, k, text, nullptr);
            }
        }
    }

    if (data.footer) {
        const int footRow = titleRow + 1 + rows;
        for (int k = 0; k < cols.size(); ++k) {
            const QVariant v = data.footerValue(cols[k]);
            if (v.typeId() == QMetaType::Double) {
                const QString fmt = data.footerFormat(cols[k]);
                worksheet_write_number(ws, lxw_row_t(footRow), lxw_col_t(k), sheetNumber(v.toDouble(), fmt),
                                       book.format(sheetFormat(fmt), true));
            } else {
                writeText(ws, footRow, k, v.toString(), bold);
            }
        }
    }

    const lxw_error e = book.close();
    if (e == LXW_NO_ERROR)
        return true;
    if (e == LXW_ERROR_CREATING_XLSX_FILE || e == LXW_ERROR_CREATING_TMPFILE)
        return fail(QStringLiteral("无法写入文件 %1，请检查文件夹是否存在、是否可以写入，以及文件是否正被其它程序打开")
                        .arg(fileName));
    return fail(QStringLiteral("写入文件 %1 出错：%2").arg(fileName, QString::fromUtf8(lxw_strerror(e))));
}
