// .xlsx: a zip of XML parts. The first sheet is found through xl/workbook.xml and its
// relations; strings come from xl/sharedStrings.xml or inline; a number is a date when its
// style's number format is one (xl/styles.xml). Every part is inflated through a counting
// device, so an entry that claims to be small and inflates to gigabytes stops at the limit.

#include "SheetFormats.h"

#include <QDate>
#include <QFile>
#include <QHash>
#include <QIODevice>
#include <QSet>
#include <QXmlStreamReader>
#include <cmath>
#include <zip.h>

namespace {

// Carries a refusal, in the program's words, up to ReadXlsx, which turns it into
// SheetReadResult::error.
struct Failed {
    QString why;
};

// Whole megabytes, rounded down: 209715201 bytes gives "200".
QString mb(qint64 bytes)
{
    return QString::number(bytes / (1024 * 1024));
}

// One zip entry read as it inflates, refusing past `cap` bytes.
class ZipEntryDevice : public QIODevice {
public:
    // Opens entry index of the archive. A failure throws Failed with libzip's reason, so any
    // device that gets constructed is readable.
    ZipEntryDevice(zip_t *za, zip_int64_t index, qint64 cap, const QString &name) : m_cap(cap), m_name(name)
    {
        m_file = zip_fopen_index(za, zip_uint64_t(index), 0);
        if (!m_file)
            throw Failed{
                QStringLiteral("文件已损坏，无法读取 %1（%2）").arg(name, QString::fromUtf8(zip_strerror(za)))};
        open(QIODevice::ReadOnly);
    }
    ~ZipEntryDevice() override
    {
        if (m_file)
            zip_fclose(m_file);
    }
    // Inflated data can only be read forward.
    bool isSequential() const override { return true; }
    bool tooBig() const { return m_tooBig; }
    QString failure() const { return m_failure; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        // Once the cap is passed or a read has failed, every later read fails too. The XML reader
        // then sees the stream end, and finish() reports the cause.
        if (m_tooBig || !m_failure.isEmpty())
            return -1;
        const zip_int64_t n = zip_fread(m_file, data, zip_uint64_t(maxSize));
        if (n < 0) {
            m_failure = QStringLiteral("文件已损坏或不完整（%1：%2）")
                            .arg(m_name, QString::fromUtf8(zip_file_strerror(m_file)));
            return -1;
        }
        m_read += n;
        // Exactly cap bytes are allowed. The read that passes the cap is discarded, not returned.
        if (m_read > m_cap) {
            m_tooBig = true;
            return -1;
        }
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    zip_file_t *m_file = nullptr;
    qint64 m_cap;
    qint64 m_read = 0;
    bool m_tooBig = false;
    QString m_failure;
    QString m_name;
};

// Owns the open archive and the state shared by the reading steps: the date system from
// workbook.xml, the date flag of each cell style, and the shared strings. readSheet uses all three
// to build cells.
class Workbook {
public:
    Workbook(const QString &path, const SheetLimits &limits) : m_limits(limits)
    {
        int err = 0;
        // ZIP_CHECKCONS makes libzip run its stricter consistency checks when the archive is
        // opened.
        m_za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
        if (!m_za)
            throw Failed{QStringLiteral("文件已损坏或不完整，无法作为 .xlsx 打开")};
        // Every entry is vetted once, before any entry is inflated.
        checkEntries();
    }
    ~Workbook()
    {
        // zip_discard closes the archive without writing anything back.
        if (m_za)
            zip_discard(m_za);
    }

    SheetReadResult read(const SheetRowHandler &row);

private:
    // Every entry's name stays inside the archive and its declared size within the limit.
    void checkEntries()
    {
        const zip_int64_t n = zip_get_num_entries(m_za, 0);
        for (zip_int64_t i = 0; i < n; ++i) {
            zip_stat_t st;
            zip_stat_init(&st);
            if (zip_stat_index(m_za, zip_uint64_t(i), 0, &st) < 0 || !(st.valid & ZIP_STAT_NAME))
                throw Failed{QStringLiteral("文件已损坏或不完整")};
            const QString name = QString::fromUtf8(st.name);
            const QString slashed = QString(name).replace(u'\\', u'/');
            // Names are judged with backslashes turned into slashes: "/etc/x", "C:x" and "a/../b"
            // are all refused, as is any name with a ".." segment.
            if (slashed.startsWith(u'/') || (slashed.size() > 1 && slashed.at(1) == u':') ||
                slashed.split(u'/').contains(QStringLiteral("..")))
                throw Failed{QStringLiteral("文件中有不安全的路径 %1，不予读取").arg(name)};
            // The declared size is only a first check; ZipEntryDevice counts the bytes actually
            // inflated.
            if ((st.valid & ZIP_STAT_SIZE) && qint64(st.size) > m_limits.maxEntryBytes)
                throw Failed{QStringLiteral("文件中的 %1 解压后有 %2 MB，超过 %3 MB，不予读取")
                                 .arg(name, mb(qint64(st.size)), mb(m_limits.maxEntryBytes))};
            // Entries are keyed by the slash form, so lookups with forward slashes also find
            // entries stored with backslashes.
            m_entries.insert(slashed, i);
        }
    }

    // The entry `name`, or null when the archive has none.
    std::unique_ptr<ZipEntryDevice> open(const QString &name)
    {
        const auto it = m_entries.constFind(name);
        if (it == m_entries.constEnd())
            return nullptr;
        // Each open inflates the entry from its start, under the same cap.
        return std::make_unique<ZipEntryDevice>(m_za, *it, m_limits.maxEntryBytes, name);
    }

    void finish(QXmlStreamReader &x, const ZipEntryDevice &dev, const QString &name)
    {
        // The device's own failures are checked first. Its -1 reads look to the XML reader like a
        // truncated document, which would otherwise hide the real cause.
        if (dev.tooBig())
            throw Failed{QStringLiteral("文件中的 %1 解压后超过 %2 MB（可能是压缩炸弹），不予读取")
                             .arg(name, mb(m_limits.maxEntryBytes))};
        if (!dev.failure().isEmpty())
            throw Failed{dev.failure()};
        // CustomError is passed over; only parse errors in the XML itself refuse the file.
        if (x.hasError() && x.error() != QXmlStreamReader::CustomError)
            throw Failed{QStringLiteral("文件已损坏或不完整（%1 第 %2 行：%3）")
                             .arg(name)
                             .arg(x.lineNumber())
                             .arg(x.errorString())};
    }

    QString firstSheetPath();
    void readStyles();
    void readStrings();
    bool readSheet(const QString &name, const SheetRowHandler &row, SheetReadResult &r);

    // This is a reference, so the SheetLimits passed to the constructor must outlive the Workbook,
    // as it does inside ReadXlsx.
    const SheetLimits &m_limits;
    zip_t *m_za = nullptr;
    QHash<QString, zip_int64_t> m_entries;
    bool m_date1904 = false;
    // Indexed by a cell's s attribute, in the order of the xf elements inside cellXfs.
    QList<bool> m_dateStyle; // by cellXfs index
    // Indexed by a cell's shared-string number, in the order of the si elements.
    QStringList m_strings;
};

// "xl/worksheets/sheet1.xml" of the workbook's first sheet.
QString Workbook::firstSheetPath()
{
    QString rid;
    if (auto dev = open(QStringLiteral("xl/workbook.xml"))) {
        QXmlStreamReader x(dev.get());
        while (!x.atEnd()) {
            x.readNext();
            if (!x.isStartElement())
                continue;
            // workbookPr sets the date system, which dateText applies to every date cell.
            if (x.name() == QLatin1String("workbookPr")) {
                const auto v = x.attributes().value(QLatin1String("date1904"));
                m_date1904 = v == QLatin1String("1") || v == QLatin1String("true");
            } else if (x.name() == QLatin1String("sheet") && rid.isEmpty()) {
                for (const auto &a : x.attributes())
                    if (a.name() == QLatin1String("id"))
                        rid = a.value().toString();
            }
        }
        finish(x, *dev, QStringLiteral("xl/workbook.xml"));
    } else {
        throw Failed{QStringLiteral("这是一个 zip 文件，但不是 Excel 工作簿（没有 xl/workbook.xml）")};
    }
    QString target;
    // Without a relations part or a relation id, target stays empty and the default path below is
    // used.
    if (auto dev = open(QStringLiteral("xl/_rels/workbook.xml.rels")); dev && !rid.isEmpty()) {
        QXmlStreamReader x(dev.get());
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("Relationship") &&
                x.attributes().value(QLatin1String("Id")) == rid)
                target = x.attributes().value(QLatin1String("Target")).toString();
        }
        finish(x, *dev, QStringLiteral("xl/_rels/workbook.xml.rels"));
    }
    if (target.isEmpty())
        return QStringLiteral("xl/worksheets/sheet1.xml");
    // Absolute targets are rooted at the archive, so "/xl/worksheets/a.xml" gives
    // "xl/worksheets/a.xml". Relative targets sit under xl/, so "worksheets/a.xml" gives the same
    // path.
    if (target.startsWith(u'/'))
        return target.mid(1);
    return QStringLiteral("xl/") + target;
}

bool isDateFormat(int id, const QString &code)
{
    // Built-in format ids in these ranges count as dates without looking at any format code.
    if ((id >= 14 && id <= 22) || (id >= 45 && id <= 47) || (id >= 27 && id <= 36) || (id >= 50 && id <= 58))
        return true;
    if (code.isEmpty())
        return false;
    // A custom format is a date when it holds y, m or d outside quotes and brackets.
    bool quoted = false, bracket = false;
    // Examples: "yyyy/m/d" is a date. "[Red]0.00" is not, since its letters sit in brackets. 0"d"
    // is not, since its d is quoted. "[h]:mm" is a date, for its m outside the brackets.
    for (const QChar c : code) {
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && c == u'[')
            bracket = true;
        else if (!quoted && c == u']')
            bracket = false;
        else if (!quoted && !bracket && QStringLiteral("ymdYMD").contains(c))
            return true;
    }
    return false;
}

void Workbook::readStyles()
{
    auto dev = open(QStringLiteral("xl/styles.xml"));
    // Without styles.xml, no number is ever read as a date.
    if (!dev)
        return;
    // Custom formats by id; an xf's id is looked up only among the formats seen before it in the
    // file.
    QHash<int, QString> custom;
    QXmlStreamReader x(dev.get());
    // xf elements outside cellXfs are ignored, so m_dateStyle lines up with the s attribute of
    // cells.
    bool inXfs = false;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            if (x.name() == QLatin1String("numFmt"))
                custom.insert(x.attributes().value(QLatin1String("numFmtId")).toInt(),
                              x.attributes().value(QLatin1String("formatCode")).toString());
            else if (x.name() == QLatin1String("cellXfs"))
                inXfs = true;
            else if (inXfs && x.name() == QLatin1String("xf")) {
                const int id = x.attributes().value(QLatin1String("numFmtId")).toInt();
                m_dateStyle.append(isDateFormat(id, custom.value(id)));
            }
        } else if (x.isEndElement() && x.name() == QLatin1String("cellXfs")) {
            inXfs = false;
        }
    }
    finish(x, *dev, QStringLiteral("xl/styles.xml"));
}

void Workbook::readStrings()
{
    auto dev = open(QStringLiteral("xl/sharedStrings.xml"));
    // Without sharedStrings.xml, any cell of type s refuses the file in readSheet.
    if (!dev)
        return;
    QXmlStreamReader x(dev.get());
    QString current;
    qint64 chars = 0;
    int phonetic = 0; // <rPh> holds the reading of East Asian text, not the text itself
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            // The text of several runs inside one si is joined into a single string.
            if (x.name() == QLatin1String("si"))
                current.clear();
            else if (x.name() == QLatin1String("rPh"))
                ++phonetic;
            else if (x.name() == QLatin1String("t") && !phonetic)
                current += x.readElementText();
        } else if (x.isEndElement()) {
            if (x.name() == QLatin1String("rPh"))
                --phonetic;
            else if (x.name() == QLatin1String("si")) {
                chars += current.size();
                // Characters are counted, then shown as two bytes each in the message: the default
                // 48 Mi characters is reported as 96 MB.
                if (chars > m_limits.maxStringChars)
                    throw Failed{QStringLiteral("工作簿的文字太多（超过 %1 MB），不予读取")
                                     .arg(m_limits.maxStringChars * 2 / (1024 * 1024))};
                // Appended in si order, which is the index that cells use.
                m_strings.append(current);
            }
        }
    }
    finish(x, *dev, QStringLiteral("xl/sharedStrings.xml"));
}

// "B12" → column 1 (row is not needed: rows carry their own number).
int columnOf(QStringView ref)
{
    // Only upper-case letters are read: "AB12" gives 1, then 1·26+2 = 28, which returns column 27.
    int col = 0;
    for (const QChar c : ref) {
        if (c < u'A' || c > u'Z')
            break;
        col = col * 26 + (c.unicode() - u'A' + 1);
        // Past 16384 the reference is refused with -1, which also keeps col from overflowing on a
        // long run of letters.
        if (col > 16384)
            return -1;
    }
    // A reference with no leading letter gives -1 as well.
    return col - 1;
}

int rowOf(QStringView ref)
{
    int i = 0;
    while (i < ref.size() && ref.at(i).isLetter())
        ++i;
    // Reads the digits after the letters: "B12" gives 12, and a reference with no digits gives 0.
    return ref.mid(i).toInt();
}

QString dateText(double serial, bool date1904)
{
    // Serial day numbers count from the base of the workbook's date system.
    const QDate base = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    const qint64 days = qint64(std::floor(serial));
    // The fraction of a day becomes whole seconds: 45000.5 gives 45000 days after the base plus
    // 43200 seconds, shown as 12:00:00.
    const int secs = int(std::llround((serial - double(days)) * 86400.0));
    const QDate d = base.addDays(days);
    // Midnight, or a fraction that rounds up to a whole day, prints the date alone, with the day
    // not advanced.
    if (secs == 0 || secs >= 86400)
        return d.toString(QStringLiteral("yyyy-MM-dd"));
    return d.toString(QStringLiteral("yyyy-MM-dd")) + u' ' +
           QTime(0, 0).addSecs(secs).toString(QStringLiteral("HH:mm:ss"));
}

bool Workbook::readSheet(const QString &name, const SheetRowHandler &handler, SheetReadResult &r)
{
    auto dev = open(name);
    if (!dev)
        throw Failed{QStringLiteral("工作簿中找不到第一个工作表（%1）").arg(name)};
    QXmlStreamReader x(dev.get());
    QList<SheetCell> cells;
    int rowNumber = 0, rows = 0, nextCol = 0;
    bool stop = false;
    // Hands over the gathered row when any cell is non-empty, counting it toward the limit, then
    // clears the row for the next one.
    auto flush = [&]() {
        bool any = false;
        for (const SheetCell &c : cells)
            any = any || !c.isEmpty();
        if (any) {
            // The title row counts too, so with the default limit the 1000002nd non-empty row is
            // refused.
            if (++rows > m_limits.maxRows + 1) // the title row and the data rows
                throw Failed{SheetFormats::TooManyRows(m_limits)};
            if (!handler(rowNumber, cells))
                stop = true;
        }
        cells.clear();
    };
    // A stop from the handler ends the loop at once, leaving the rest of the XML unread.
    while (!stop && !x.atEnd()) {
        x.readNext();
        if (x.isEndElement() && x.name() == QLatin1String("row")) {
            flush();
            continue;
        }
        if (!x.isStartElement())
            continue;
        const auto n = x.name();
        // The dimension element declares the used range, and its last row can refuse an oversized
        // sheet before any row is handed over: "A1:D2000000" gives 2000000, which exceeds 1000001.
        if (n == QLatin1String("dimension")) {
            const QStringView ref = x.attributes().value(QLatin1String("ref"));
            const qsizetype colon = ref.indexOf(u':');
            if (colon > 0 && rowOf(ref.mid(colon + 1)) > m_limits.maxRows + 1)
                throw Failed{SheetFormats::TooManyRows(m_limits)};
        } else if (n == QLatin1String("row")) {
            const int r = x.attributes().value(QLatin1String("r")).toInt();
            // A row without an r attribute follows the previous row.
            rowNumber = r > 0 ? r : rowNumber + 1;
            nextCol = 0;
        } else if (n == QLatin1String("c")) {
            const auto attrs = x.attributes();
            const QStringView ref = attrs.value(QLatin1String("r"));
            // A cell without a reference follows the previous cell of its row.
            const int col = ref.isEmpty() ? nextCol : columnOf(ref);
            if (col < 0)
                throw Failed{QStringLiteral("文件已损坏（单元格 %1）").arg(ref.toString())};
            nextCol = col + 1;
            const QString type = attrs.value(QLatin1String("t")).toString();
            const int style = attrs.value(QLatin1String("s")).toInt();
            QString value, inlineText;
            // Reads to the cell's end, keeping the text of v and of every t run of an inline
            // string.
            while (!x.atEnd()) {
                x.readNext();
                if (x.isEndElement() && x.name() == QLatin1String("c"))
                    break;
                if (x.isStartElement() && x.name() == QLatin1String("v"))
                    value = x.readElementText();
                else if (x.isStartElement() && x.name() == QLatin1String("t"))
                    inlineText += x.readElementText();
            }
            SheetCell cell;
            if (type == QLatin1String("s")) {
                bool ok = false;
                const int i = value.toInt(&ok);
                // A missing or out-of-range string index refuses the whole file.
                if (!ok || i < 0 || i >= m_strings.size())
                    throw Failed{QStringLiteral("文件已损坏（单元格 %1 的文字不存在）").arg(ref.toString())};
                cell.kind = SheetCell::Text;
                cell.text = m_strings.at(i);
            } else if (type == QLatin1String("inlineStr")) {
                cell.kind = SheetCell::Text;
                cell.text = inlineText;
            } else if (type == QLatin1String("str") || type == QLatin1String("e")) {
                cell.kind = SheetCell::Text; // a formula's text, or an error such as #N/A
                cell.text = value;
            } else if (type == QLatin1String("b")) {
                cell.kind = SheetCell::Number;
                cell.number = value.toDouble();
                cell.text = value;
            } else if (!value.isEmpty()) {
                bool ok = false;
                cell.number = value.toDouble(&ok);
                if (!ok) {
                    cell.kind = SheetCell::Text;
                    cell.text = value;
                } else if (style >= 0 && style < m_dateStyle.size() && m_dateStyle.at(style)) {
                    cell.kind = SheetCell::Date;
                    cell.text = dateText(cell.number, m_date1904);
                } else {
                    cell.kind = SheetCell::Number;
                    cell.text = SheetReader::NumberText(cell.number);
                }
            }
            // Cells without a value stay Empty and are not stored, so a row ends at its last cell
            // that has a value. Skipped columns are filled with Empty cells.
            if (cell.kind != SheetCell::Empty) {
                if (cells.size() <= col)
                    cells.resize(col + 1);
                cells[col] = cell;
            }
        } else if (n == QLatin1String("mergeCell")) {
            const QStringView ref = x.attributes().value(QLatin1String("ref"));
            const qsizetype colon = ref.indexOf(u':');
            // The merge "A1:C2" is stored as rows 0 to 1 and columns 0 to 2.
            if (colon > 0)
                r.merges.append({rowOf(ref.left(colon)) - 1, columnOf(ref.left(colon)), rowOf(ref.mid(colon + 1)) - 1,
                                 columnOf(ref.mid(colon + 1))});
        }
    }
    // Cells still gathered when the stream ends without a closing row tag are handed over all the
    // same.
    if (!cells.isEmpty() && !stop)
        flush();
    // The stream is checked only when it was read to the end; after a stop it was left part-way.
    if (!stop)
        finish(x, *dev, name);
    return !stop;
}

SheetReadResult Workbook::read(const SheetRowHandler &row)
{
    SheetReadResult r;
    r.format = QStringLiteral("xlsx");
    // Order matters: the sheet path and date system come first, and styles and strings must be
    // loaded before readSheet indexes into them.
    const QString sheet = firstSheetPath();
    readStyles();
    readStrings();
    r.stopped = !readSheet(sheet, row, r);
    // ok also holds after a stop; the caller tells the two apart by stopped.
    r.ok = true;
    return r;
}

} // namespace

namespace SheetFormats {

SheetReadResult ReadXlsx(const QString &path, const SheetRowHandler &row, const SheetLimits &limits)
{
    // Any Failed from opening, vetting or reading becomes an error result; exceptions of other
    // types, such as those from the row handler, pass through.
    try {
        Workbook book(path, limits);
        return book.read(row);
    } catch (const Failed &f) {
        SheetReadResult r;
        r.format = QStringLiteral("xlsx");
        r.error = f.why;
        return r;
    }
}

} // namespace SheetFormats
