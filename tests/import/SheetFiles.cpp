/*
 * Builds spreadsheet files byte by byte for the import tests, so each test controls exactly what a
 * reader meets. Workbook returns the named parts of an .xlsx, InlineRow and Row build the
 * worksheet's row XML, and WriteZip packs the parts with libzip. WriteXls lays the BIFF8 workbook
 * stream made by biff8 into a compound document of 512-byte sectors, while WriteCsv quotes and
 * joins rows, encodes them and can put a byte-order mark first. A file that cannot be opened or a
 * zip that cannot be built throws std::runtime_error with a short tag.
 */
#include "SheetFiles.h"

#include <QDate>
#include <QFile>
#include <QStringEncoder>
#include <QtEndian>
#include <stdexcept>
#include <zip.h>

namespace SheetFiles {

void WriteZip(const QString &path, const Parts &parts)
{
    // The old file is removed first and ZIP_TRUNCATE is also given, so no entry from an earlier
    // run survives in the archive.
    QFile::remove(path);
    int err = 0;
    zip_t *za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!za)
        throw std::runtime_error("zip_open");
    QList<QByteArray> keep; // libzip reads the buffers when it closes
    for (const auto &p : parts) {
        // Each part's bytes go into keep, and the source points at keep's copy with freep 0, so
        // libzip neither copies nor frees them; keep must outlive zip_close.
        keep.append(p.second);
        zip_source_t *src = zip_source_buffer(za, keep.last().constData(), zip_uint64_t(keep.last().size()), 0);
        // ZIP_FL_OVERWRITE lets a later part with the same name replace an earlier one instead of
        // failing; names are stored as UTF-8.
        if (!src || zip_file_add(za, p.first.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0)
            throw std::runtime_error("zip_file_add");
    }
    // The archive is only written out at zip_close, so a failure there means no usable file.
    if (zip_close(za) < 0)
        throw std::runtime_error("zip_close");
}

static QByteArray xml(const QString &body)
{
    // Every part gets the same XML declaration in front of its UTF-8 body.
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n") + body.toUtf8();
}

static QString escaped(const QString &s)
{
    // Turns &, <, > and double quotes into entities, so cell text cannot break the XML around it.
    return s.toHtmlEscaped();
}

Parts Workbook(const QString &sheetXml, const QStringList &sharedStrings)
{
    // The sheet is reachable only through relation rId7 in workbook.xml.rels, which points at
    // worksheets/data.xml, so a reader has to follow that relation to find it.
    const QString ns = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
    const QString rel = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
    Parts parts;
    // The content-types part is a bare, empty Types element.
    parts << qMakePair(QStringLiteral("[Content_Types].xml"),
                       xml(QStringLiteral("<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                                          "content-types\"/>")));
    parts << qMakePair(QStringLiteral("xl/workbook.xml"),
                       xml(QStringLiteral("<workbook xmlns=\"%1\" xmlns:r=\"%2\"><workbookPr/><sheets>"
                                          "<sheet name=\"商品\" sheetId=\"1\" r:id=\"rId7\"/></sheets></workbook>")
                               .arg(ns, rel)));
    parts << qMakePair(QStringLiteral("xl/_rels/workbook.xml.rels"),
                       xml(QStringLiteral("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                                          "relationships\"><Relationship Id=\"rId7\" Type=\"%1/worksheet\" "
                                          "Target=\"worksheets/data.xml\"/></Relationships>")
                               .arg(rel)));
    // Cell formats by index: 0 general, 1 the built-in format 14, 2 the custom format 170 with
    // pattern yyyy/m/d; a cell's s attribute picks the index.
    parts << qMakePair(QStringLiteral("xl/styles.xml"),
                       xml(QStringLiteral("<styleSheet xmlns=\"%1\"><numFmts count=\"1\"><numFmt numFmtId=\"170\" "
                                          "formatCode=\"yyyy/m/d\"/></numFmts><cellXfs count=\"3\">"
                                          "<xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"170\"/>"
                                          "</cellXfs></styleSheet>")
                               .arg(ns)));
    // The shared-strings part exists only when strings are given; string i becomes the i-th si
    // element, in the order passed, escaped.
    if (!sharedStrings.isEmpty()) {
        QString sst = QStringLiteral("<sst xmlns=\"%1\">").arg(ns);
        for (const QString &s : sharedStrings)
            sst += QStringLiteral("<si><t>%1</t></si>").arg(escaped(s));
        parts << qMakePair(QStringLiteral("xl/sharedStrings.xml"), xml(sst + QStringLiteral("</sst>")));
    }
    // sheetXml goes in unescaped, so a test can put sheetData and anything after it, such as
    // mergeCells.
    parts << qMakePair(QStringLiteral("xl/worksheets/data.xml"),
                       xml(QStringLiteral("<worksheet xmlns=\"%1\">%2</worksheet>").arg(ns, sheetXml)));
    return parts;
}

QString InlineRow(int row, const QStringList &cells)
{
    // Column letters come from the cell's index, so cell 0 is A and cell 2 is C; an empty text
    // writes no c element, leaving a gap instead of shifting later cells.
    QString s = QStringLiteral("<row r=\"%1\">").arg(row);
    for (int c = 0; c < cells.size(); ++c)
        if (!cells.at(c).isEmpty())
            s += QStringLiteral("<c r=\"%1%2\" t=\"inlineStr\"><is><t>%3</t></is></c>")
                     .arg(QChar(u'A' + c))
                     .arg(row)
                     .arg(escaped(cells.at(c)));
    return s + QStringLiteral("</row>");
}

QString Row(int row, const QVariantList &cells)
{
    // The cell's kind follows the QVariant's type: a QDate becomes a day count with style 1, an
    // Int or Double a plain number, anything else inline text unless that text is empty, in which
    // case no cell is written. A QString holding digits therefore stays text.
    QString s = QStringLiteral("<row r=\"%1\">").arg(row);
    for (int c = 0; c < cells.size(); ++c) {
        const QVariant &v = cells.at(c);
        const QString ref = QStringLiteral("%1%2").arg(QChar(u'A' + c)).arg(row);
        if (v.typeId() == QMetaType::QDate)
            s += QStringLiteral("<c r=\"%1\" s=\"1\"><v>%2</v></c>")
                     .arg(ref)
                     .arg(QDate(1899, 12, 30).daysTo(v.toDate()));
        else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int)
            s += QStringLiteral("<c r=\"%1\"><v>%2</v></c>").arg(ref, v.toString());
        else if (!v.toString().isEmpty())
            s += QStringLiteral("<c r=\"%1\" t=\"inlineStr\"><is><t>%2</t></is></c>").arg(ref, escaped(v.toString()));
    }
    return s + QStringLiteral("</row>");
}

// ---- .xls -------------------------------------------------------------------------------

namespace {

// Appends v as two little-endian bytes; every BIFF and compound-document field written here is
// little-endian.
void u16(QByteArray &b, quint16 v)
{
    char x[2];
    qToLittleEndian(v, x);
    b.append(x, 2);
}
void u32(QByteArray &b, quint32 v)
{
    char x[4];
    qToLittleEndian(v, x);
    b.append(x, 4);
}
// One BIFF record: type, byte length of the data, then the data. The length is cut to 16 bits, so
// data must stay under 65536 bytes.
void record(QByteArray &b, quint16 type, const QByteArray &data)
{
    u16(b, type);
    u16(b, quint16(data.size()));
    b.append(data);
}
// Beginning-of-file data whose kind says what follows: biff8 passes 0x0005 before the globals and
// 0x0010 before the sheet. The other fields are fixed constants.
QByteArray bof(quint16 kind)
{
    QByteArray d;
    u16(d, 0x0600);
    u16(d, kind);
    u16(d, 0x0DBB);
    u16(d, 0x07CC);
    u32(d, 0);
    u32(d, 6);
    return d;
}
// Each QChar becomes one 16-bit unit with no terminator; characters outside the basic plane
// already arrive as two surrogate units, so lengths here count units, not characters.
QByteArray utf16(const QString &s)
{
    QByteArray b;
    for (const QChar c : s)
        u16(b, c.unicode());
    return b;
}

// The workbook stream: globals (BOF, code page, formats of the cells, the sheet's entry,
// the string table, EOF) and one sheet (BOF, dimensions, cells, EOF).
QByteArray biff8(const QList<QVariantList> &rows)
{
    // First pass: each distinct non-empty text is collected in order of first appearance, which
    // fixes its index in the string table, and the widest row is found for the dimensions record.
    QStringList strings;
    int cols = 0;
    for (const auto &r : rows) {
        cols = std::max(cols, int(r.size()));
        for (const QVariant &v : r)
            if (v.typeId() == QMetaType::QString && !v.toString().isEmpty() && !strings.contains(v.toString()))
                strings << v.toString();
    }
    QByteArray globals;
    record(globals, 0x0809, bof(0x0005));
    {
        QByteArray d;
        u16(d, 1200); // UTF-16
        record(globals, 0x0042, d);
    }
    // 16 style formats, a plain cell format (16) and a date cell format (17, built-in 14).
    for (int i = 0; i < 18; ++i) {
        QByteArray d;
        u16(d, 0);
        u16(d, i == 17 ? 14 : 0);
        // The third field sets the 16 style records apart from the two cell records that cells
        // point at by index 16 and 17.
        u16(d, i < 16 ? 0xFFF5 : 0x0001);
        d.append(QByteArray(14, '\0'));
        record(globals, 0x00E0, d);
    }
    // Where the sheet entry record starts; its first data field, the sheet's offset in the stream,
    // is known only after the string table and EOF are written.
    const int sheetEntryAt = int(globals.size());
    {
        QByteArray d;
        u32(d, 0); // the sheet's offset, set below
        u16(d, 0);
        const QString name = QStringLiteral("Sheet1");
        // The name is written as one length byte, a flag byte 0 for 8-bit characters, then its
        // Latin-1 bytes.
        d.append(char(name.size()));
        d.append(char(0));
        d.append(name.toLatin1());
        record(globals, 0x0085, d);
    }
    {
        QByteArray d;
        // Both counts in the string table's header are the number of distinct strings; each entry
        // is a 16-bit length in units, a flag, and its UTF-16 units.
        u32(d, quint32(strings.size()));
        u32(d, quint32(strings.size()));
        for (const QString &s : strings) {
            u16(d, quint16(s.size()));
            d.append(char(1)); // UTF-16
            d.append(utf16(s));
        }
        record(globals, 0x00FC, d);
    }
    record(globals, 0x000A, {});
    const quint32 sheetAt = quint32(globals.size());
    // The offset goes 4 bytes past the record's start, skipping the record's type and length
    // fields; it equals the globals' length because the sheet follows them directly in the stream.
    qToLittleEndian(sheetAt, globals.data() + sheetEntryAt + 4);

    QByteArray sheet;
    record(sheet, 0x0809, bof(0x0010));
    {
        QByteArray d;
        // Dimensions: rows 0 to rows.size() and columns 0 to cols, the widest row found in the
        // first pass.
        u32(d, 0);
        u32(d, quint32(rows.size()));
        u16(d, 0);
        u16(d, quint16(cols));
        u16(d, 0);
        record(sheet, 0x0200, d);
    }
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows.at(r).size(); ++c) {
            const QVariant &v = rows.at(r).at(c);
            // Invalid QVariants and empty strings write no record, so such cells read back as
            // absent.
            if (!v.isValid() || (v.typeId() == QMetaType::QString && v.toString().isEmpty()))
                continue;
            QByteArray d;
            u16(d, quint16(r));
            u16(d, quint16(c));
            // A text cell uses cell format 16 and refers to its string by the index collected in
            // the first pass.
            if (v.typeId() == QMetaType::QString) {
                u16(d, 16);
                u32(d, quint32(strings.indexOf(v.toString())));
                record(sheet, 0x00FD, d);
            } else {
                const bool isDate = v.typeId() == QMetaType::QDate;
                const double x = isDate ? double(QDate(1899, 12, 30).daysTo(v.toDate())) : v.toDouble();
                u16(d, isDate ? 17 : 16);
                char raw[8];
                qToLittleEndian(x, raw);
                d.append(raw, 8);
                record(sheet, 0x0203, d);
            }
        }
    record(sheet, 0x000A, {});
    // The stream is the globals followed straight by the sheet, which matches the offset written
    // into the sheet entry.
    return globals + sheet;
}

} // namespace

// A compound document of 512-byte sectors: sector 0 the allocation table, then the workbook
// stream (at least 4096 bytes, so it is no "mini" stream), then the directory.
void WriteXls(const QString &path, const QList<QVariantList> &rows)
{
    QByteArray stream = biff8(rows);
    // The stream is padded to whole sectors and to at least 4096 bytes: 5000 bytes round up to
    // 5120 (10 sectors), while 1000 bytes become 4096 (8 sectors).
    const int size = std::max(4096, int((stream.size() + 511) / 512 * 512));
    stream.append(QByteArray(size - stream.size(), '\0'));
    const int streamSectors = size / 512;
    // Allocation-table markers: end closes a chain, free marks an unused slot, fatSect marks the
    // table's own sector.
    const quint32 end = 0xFFFFFFFE, free = 0xFFFFFFFF, fatSect = 0xFFFFFFFD;
    // Sector 0 holds the allocation table and sectors 1 to streamSectors the stream, so the
    // directory follows at 1 + streamSectors; 8 stream sectors put it at 9.
    const int dirSector = 1 + streamSectors;

    QByteArray header;
    // The header fills exactly 512 bytes: 76 bytes of fixed fields and counts, then 109 four-byte
    // slots that list allocation-table sectors, of which only the first (sector 0) is used.
    header.append(QByteArray::fromHex("d0cf11e0a1b11ae1"));
    header.append(QByteArray(16, '\0'));
    u16(header, 0x003E);
    u16(header, 0x0003);
    u16(header, 0xFFFE);
    u16(header, 9);
    u16(header, 6);
    header.append(QByteArray(6, '\0'));
    u32(header, 0); // directory sectors (version 3: 0)
    u32(header, 1); // allocation table sectors
    // First sector of the directory.
    u32(header, quint32(dirSector));
    u32(header, 0);
    u32(header, 4096); // mini stream cutoff
    u32(header, end);  // no mini allocation table
    u32(header, 0);
    u32(header, end); // no extra allocation table sectors
    u32(header, 0);
    u32(header, 0); // the allocation table is sector 0
    for (int i = 1; i < 109; ++i)
        u32(header, free);

    QByteArray fat;
    // One 4-byte entry per sector: sector 0 marks itself, each stream sector points to the next
    // and the last one ends the chain; with 8 stream sectors, entries 1 to 7 hold 2 to 8 and entry
    // 8 holds end.
    u32(fat, fatSect);
    for (int i = 1; i <= streamSectors; ++i)
        u32(fat, i == streamSectors ? end : quint32(i + 1));
    u32(fat, end); // the directory
    // Remaining slots are marked free up to the full 512 bytes, that is 128 entries, so the table
    // covers at most 128 sectors.
    while (fat.size() < 512)
        u32(fat, free);

    // Builds one 128-byte directory entry: the name in UTF-16 with a zero terminator padded to 64
    // bytes, its byte length including the terminator (Root Entry: 22), type, colour, both
    // siblings free, the child, 36 zero bytes, start sector, size and a final zero. An empty name
    // gets no terminator and length 0.
    auto entry = [&](const QString &name, quint8 type, quint32 child, quint32 start, quint32 bytes) {
        QByteArray e;
        QByteArray n = utf16(name);
        if (!name.isEmpty())
            u16(n, 0);
        const int nameLen = int(n.size());
        n.append(QByteArray(64 - n.size(), '\0'));
        e.append(n);
        u16(e, quint16(nameLen));
        e.append(char(type));
        e.append(char(type ? 1 : 0)); // black
        u32(e, free);
        u32(e, free);
        u32(e, child);
        e.append(QByteArray(16 + 4 + 16, '\0'));
        u32(e, start);
        u32(e, bytes);
        u32(e, 0);
        return e;
    };
    // Four entries fill the one directory sector: the root, whose child 1 is the Workbook stream
    // starting at sector 1 with the padded size, then two empty entries. The root starts at end
    // because there is no mini stream.
    QByteArray dir = entry(QStringLiteral("Root Entry"), 5, 1, end, 0) +
                     entry(QStringLiteral("Workbook"), 2, free, 1, quint32(size)) + entry(QString(), 0, free, 0, 0) +
                     entry(QString(), 0, free, 0, 0);

    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("xls");
    // Pieces are written in sector order: header, allocation table (sector 0), stream, directory.
    f.write(header);
    f.write(fat);
    f.write(stream);
    f.write(dir);
}

// ---- csv --------------------------------------------------------------------------------

void WriteCsv(const QString &path, const QList<QStringList> &rows, const char *encoding, bool bom)
{
    QString text;
    for (const QStringList &r : rows) {
        QStringList cells;
        for (QString c : r) {
            // A cell is quoted only when it holds a comma, a double quote or a newline, with each
            // inner quote doubled: a"b,c becomes "a""b,c".
            if (c.contains(u',') || c.contains(u'"') || c.contains(u'\n'))
                c = u'"' + c.replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
            cells << c;
        }
        // Each row ends with CRLF, the last one included; rows may have different cell counts.
        text += cells.join(u',') + QStringLiteral("\r\n");
    }
    // The encoder is looked up by name, such as the UTF-8 and GB18030 the tests pass.
    QStringEncoder enc(encoding);
    QByteArray bytes = enc.encode(text);
    // The BOM is the three UTF-8 mark bytes, put in front of the encoded text whatever encoding
    // was named.
    if (bom)
        bytes.prepend("\xEF\xBB\xBF");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("csv");
    f.write(bytes);
}

} // namespace SheetFiles
