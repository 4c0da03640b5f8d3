// .csv: comma-separated text. Chinese spreadsheet programs save plain "CSV" in GBK and
// "CSV UTF-8" with a byte-order mark; a file without the mark that is not valid UTF-8 is read
// as GB18030 (which holds GBK). Quoted fields may hold commas, quotes ("") and line breaks.
// Every cell is text: a number typed into a csv is text too.

#include "SheetFormats.h"

#include <QFile>
#include <QStringDecoder>

namespace {

constexpr qint64 Chunk = 1 << 20;

// True when the whole file decodes as UTF-8.
bool isUtf8(QFile &f)
{
    QStringDecoder d(QStringDecoder::Utf8);
    f.seek(0);
    while (!f.atEnd()) {
        const QByteArray b = f.read(Chunk);
        const QString text = d.decode(b); // decoded only when made a string
        if (d.hasError())
            return false;
    }
    return true;
}

} // namespace

namespace SheetFormats {

SheetReadResult ReadCsv(const QString &path, const SheetRowHandler &row, const SheetLimits &limits)
{
    SheetReadResult r;
    r.format = QStringLiteral("csv");
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        r.error = QStringLiteral("无法打开文件 %1").arg(path);
        return r;
    }
    const bool bom = f.peek(3) == QByteArray("\xEF\xBB\xBF");
    const bool utf8 = bom || isUtf8(f);
    QStringDecoder decoder = utf8 ? QStringDecoder(QStringDecoder::Utf8) : QStringDecoder("GB18030");
    if (!decoder.isValid()) {
        r.error = QStringLiteral("无法识别文件的文字编码");
        return r;
    }
    f.seek(bom ? 3 : 0);

    QList<SheetCell> cells;
    QString field;
    bool quoted = false, wasQuoted = false, pendingQuote = false;
    int rowNumber = 1, rowsSeen = 0;
    int firstLine = 1;
    qint64 rowChars = 0;
    auto endField = [&]() {
        SheetCell c;
        if (!field.isEmpty() || wasQuoted) {
            c.kind = SheetCell::Text;
            c.text = field;
        }
        cells.append(c);
        field.clear();
        wasQuoted = false;
    };
    auto endRow = [&]() -> bool {
        endField();
        bool any = false;
        for (const SheetCell &c : cells)
            any = any || !c.isEmpty();
        bool go = true;
        if (any) {
            if (++rowsSeen > limits.maxRows + 1) {
                r.error = TooManyRows(limits);
                return false;
            }
            go = row(firstLine, cells);
            if (!go)
                r.stopped = true;
        }
        cells.clear();
        rowChars = 0;
        firstLine = rowNumber;
        return go;
    };
    bool go = true;
    while (go && !f.atEnd()) {
        const QString text = decoder.decode(f.read(Chunk));
        for (qsizetype i = 0; go && i < text.size(); ++i) {
            const QChar ch = text.at(i);
            if (++rowChars > limits.maxEntryBytes / 2) {
                r.error = QStringLiteral("第 %1 行太长（引号不成对？），不予读取").arg(firstLine);
                return r;
            }
            if (pendingQuote) {
                pendingQuote = false;
                if (ch == u'"') {
                    field += u'"';
                    continue;
                }
                quoted = false;
            }
            if (quoted) {
                if (ch == u'"')
                    pendingQuote = true;
                else {
                    if (ch == u'\n')
                        ++rowNumber;
                    field += ch;
                }
                continue;
            }
            if (ch == u'"' && field.isEmpty()) {
                quoted = wasQuoted = true;
            } else if (ch == u',') {
                endField();
            } else if (ch == u'\n') {
                ++rowNumber;
                if (field.endsWith(u'\r'))
                    field.chop(1);
                go = endRow();
            } else {
                field += ch;
            }
        }
    }
    if (!r.error.isEmpty())
        return r;
    if (go && (!field.isEmpty() || !cells.isEmpty() || wasQuoted)) {
        if (field.endsWith(u'\r'))
            field.chop(1);
        endRow();
        if (!r.error.isEmpty())
            return r;
    }
    r.ok = true;
    return r;
}

} // namespace SheetFormats
