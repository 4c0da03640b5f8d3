// Reading spreadsheets: the cell kinds of each format, and hostile files refused in words.
#include "SheetFiles.h"
#include "SheetReader.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// Everything one read handed over: the reader's result, the cells of each row, and the row number
// passed with each row, both lists kept in the order the rows came.
struct Read {
    SheetReadResult result;
    QList<QList<SheetCell>> rows;
    QList<int> numbers;
};

// Runs the plain reader, or the threaded one when ahead is set, with a handler that records every
// row. Default limits unless a test passes its own.
Read read(const QString &path, const SheetLimits &limits = {}, bool ahead = false)
{
    Read r;
    const SheetRowHandler row = [&](int n, const QList<SheetCell> &cells) {
        r.rows << cells;
        r.numbers << n;
        // Going on after every row, so the whole file reaches the lists unless the reader itself
        // gives up.
        return true;
    };
    r.result = ahead ? SheetReader::ReadAhead(path, row, limits) : SheetReader::Read(path, row, limits);
    return r;
}

// Joins a row's cell texts with bars, so an empty cell shows as two bars side by side. In row 3 of
// xlsxCells, the missing D3 makes the "||" before 可乐x.
QString texts(const QList<SheetCell> &cells)
{
    QStringList t;
    for (const SheetCell &c : cells)
        t << c.text;
    return t.join(u'|');
}

} // namespace

class TestSheetReader : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Every file a test writes sits in the one temporary folder, which is removed when the test
    // object goes.
    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    // Shared and rich-text strings, inline strings, a date by its built-in and by a custom
    // style, a formula's cached value, a long barcode stored as a number, a gap between cells
    // and between rows: each read as the spreadsheet shows it.
    void xlsxCells()
    {
        // Row 2 is absent and D3 is missing within row 3, so both gaps are tested. A1 and C1 point
        // at shared strings 0 and 1, and A3 at string 2, which is added below. B3 and F3 are date
        // serials under styles 1 and 2. The half day in 45000.5 comes back as 12:00:00.
        const QString sheet =
            QStringLiteral("<dimension ref=\"A1:F4\"/><sheetData>"
                           "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"inlineStr\"><is><t>生日</t>"
                           "</is></c><c r=\"C1\" t=\"s\"><v>1</v></c></row>"
                           "<row r=\"3\"><c r=\"A3\" t=\"s\"><v>2</v></c><c r=\"B3\" s=\"1\"><v>32994</v></c>"
                           "<c r=\"C3\"><v>260001201575006300</v></c><c r=\"E3\" t=\"str\"><f>A3&amp;\"x\"</f>"
                           "<v>可乐x</v></c><c r=\"F3\" s=\"2\"><v>45000.5</v></c></row>"
                           "<row r=\"4\"><c r=\"A4\"><v>12.5</v></c><c r=\"B4\"><f>A4*2</f><v>25</v></c></row>"
                           "</sheetData>");
        // The two strings given here are what A1 and C1 read as, shared strings 0 and 1 in the
        // expected first row.
        SheetFiles::Parts parts = SheetFiles::Workbook(sheet, {QStringLiteral("商品名称"), QStringLiteral("条码")});
        // A rich-text string: its runs joined, its phonetic reading left out.
        for (auto &p : parts)
            if (p.first == QLatin1String("xl/sharedStrings.xml"))
                p.second.replace("</sst>", "<si><r><t>可</t></r><r><t>乐</t></r><rPh><t>ke</t></rPh></si></sst>");
        SheetFiles::WriteZip(path("cells.xlsx"), parts);
        const Read r = read(path("cells.xlsx"));
        QVERIFY2(r.result.ok, qPrintable(r.result.error));
        // The numbers are the sheet's own row numbers: row 2 is skipped, not handed over as an
        // empty row.
        QCOMPARE(r.numbers, QList<int>({1, 3, 4}));
        QCOMPARE(texts(r.rows[0]), QStringLiteral("商品名称|生日|条码"));
        // The 18-digit barcode comes back in 15 significant digits and exponent form, as a number
        // cell. E3's formula gives its cached text 可乐x, not the formula.
        QCOMPARE(texts(r.rows[1]), QStringLiteral("可乐|1990-05-01|2.60001201575006e+17||可乐x|2023-03-15 12:00:00"));
        QCOMPARE(r.rows[1][1].kind, SheetCell::Date);
        QCOMPARE(r.rows[1][2].kind, SheetCell::Number);
        // B4 holds the formula A4*2. Its cached value 25 is what the number field carries.
        QCOMPARE(r.rows[2][1].number, 25.0);
    }

    // .xls through FreeXL, and csv in UTF-8 with a BOM, UTF-8 without, and GB18030: the same
    // Chinese text comes back.
    void otherFormats_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("xls") << QStringLiteral("goods.xls");
        QTest::newRow("csv utf-8 bom") << QStringLiteral("bom.csv");
        QTest::newRow("csv utf-8") << QStringLiteral("plain.csv");
        QTest::newRow("csv gb18030") << QStringLiteral("gbk.csv");
    }
    void otherFormats()
    {
        QFETCH(QString, file);
        // The name holds quotes and a comma, so it must survive csv quoting. The code 0001 must
        // keep its leading zeros as text.
        const QList<QStringList> rows = {
            {QStringLiteral("商品编码"), QStringLiteral("商品名称"), QStringLiteral("零售单价")},
            {QStringLiteral("0001"), QStringLiteral("康师傅\"红烧\",牛肉面"), QStringLiteral("4.5")}};
        // The .xls gets a fourth column, with the price as a real number and a real date, so the
        // cell kinds can be checked as well as the texts.
        if (file.endsWith(QLatin1String(".xls")))
            SheetFiles::WriteXls(path(file), {{rows[0][0], rows[0][1], rows[0][2], QStringLiteral("生日")},
                                              {rows[1][0], rows[1][1], 4.5, QDate(1990, 5, 1)}});
        else
            SheetFiles::WriteCsv(path(file), rows, file == QLatin1String("gbk.csv") ? "GB18030" : "UTF-8",
                                 file == QLatin1String("bom.csv"));
        const Read r = read(path(file));
        QVERIFY2(r.result.ok, qPrintable(r.result.error));
        QCOMPARE(r.rows.size(), 2);
        QCOMPARE(r.rows[1][0].text, QStringLiteral("0001"));
        QCOMPARE(r.rows[1][1].text, rows[1][1]);
        // Even where the .xls stores 4.5 as a number, its text reads as the sheet shows it.
        QCOMPARE(r.rows[1][2].text, QStringLiteral("4.5"));
        if (file.endsWith(QLatin1String(".xls"))) {
            QCOMPARE(r.rows[1][2].kind, SheetCell::Number);
            QCOMPARE(r.rows[1][3].kind, SheetCell::Date);
            QCOMPARE(r.rows[1][3].text, QStringLiteral("1990-05-01"));
        }
    }

    // Hostile and broken files: each refused with a reason, none read past its limit.
    void hostile_data()
    {
        QTest::addColumn<QString>("file");
        // Each reason only has to be found inside the error text, not match it whole.
        QTest::addColumn<QString>("reason");
        QTest::newRow("zip bomb") << QStringLiteral("bomb.xlsx") << QStringLiteral("超过 1 MB");
        QTest::newRow("size that lies") << QStringLiteral("liar.xlsx") << QStringLiteral("1 MB");
        QTest::newRow("../ entry") << QStringLiteral("climb.xlsx") << QStringLiteral("不安全的路径 ../../evil.sh");
        QTest::newRow("absolute entry") << QStringLiteral("abs.xlsx") << QStringLiteral("不安全的路径 /etc/passwd");
        QTest::newRow("not a spreadsheet") << QStringLiteral("photo.xlsx") << QStringLiteral("不是电子表格文件");
        QTest::newRow("zip without workbook") << QStringLiteral("other.xlsx") << QStringLiteral("不是 Excel 工作簿");
        QTest::newRow("truncated") << QStringLiteral("cut.xlsx") << QStringLiteral("已损坏或不完整");
        QTest::newRow("truncated xml") << QStringLiteral("cutxml.xlsx") << QStringLiteral("已损坏或不完整");
        QTest::newRow("truncated xls") << QStringLiteral("cut.xls") << QStringLiteral("已损坏或不完整");
        QTest::newRow("million rows declared") << QStringLiteral("many.xlsx") << QStringLiteral("超过 1,000,000 行");
        QTest::newRow("million rows csv") << QStringLiteral("many.csv") << QStringLiteral("超过 1,000,000 行");
        QTest::newRow("empty file") << QStringLiteral("empty.csv") << QStringLiteral("文件是空的");
    }
    void hostile()
    {
        QFETCH(QString, file);
        QFETCH(QString, reason);
        const QString p = path(file);
        // Default limits, except the two zip-size cases below, which lower the entry limit to 1
        // MB.
        SheetLimits limits;
        // A small valid workbook with one inline row. Each broken zip starts from it, so the fault
        // under test is the only one.
        const SheetFiles::Parts good = SheetFiles::Workbook(SheetFiles::InlineRow(1, {QStringLiteral("商品编码")}));
        if (file == QLatin1String("bomb.xlsx")) {
            limits.maxEntryBytes = 1024 * 1024;
            SheetFiles::Parts parts = good;
            // 3 MB of spaces compresses to very little, so the zip stays small while its last
            // entry inflates past the 1 MB limit.
            parts.last().second.append(QByteArray(3 * 1024 * 1024, ' '));
            SheetFiles::WriteZip(p, parts);
        } else if (file == QLatin1String("liar.xlsx")) {
            // The headers claim 100 bytes for a sheet that inflates to 3 MB.
            limits.maxEntryBytes = 1024 * 1024;
            SheetFiles::Parts parts = good;
            parts.last().second.append(QByteArray(3 * 1024 * 1024, ' '));
            SheetFiles::WriteZip(p, parts);
            // The file is patched in place without changing its length, so every offset stays
            // valid and the zip still opens.
            QFile f(p);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QByteArray b = f.readAll();
            const QByteArray name = "xl/worksheets/data.xml";
            // In each local file header, found by its signature, the name starts at byte 30 and
            // the uncompressed size at byte 22. Only the data.xml entry is patched.
            for (qsizetype at = b.indexOf("PK\x03\x04"); at >= 0; at = b.indexOf("PK\x03\x04", at + 4))
                if (b.mid(at + 30, name.size()) == name)
                    qToLittleEndian<quint32>(100, b.data() + at + 22);
            // The central directory records the same size at byte 24, with the name at byte 46. It
            // is patched too, so both claim 100 bytes and the reader must count what it actually
            // inflates.
            for (qsizetype at = b.indexOf("PK\x01\x02"); at >= 0; at = b.indexOf("PK\x01\x02", at + 4))
                if (b.mid(at + 46, name.size()) == name)
                    qToLittleEndian<quint32>(100, b.data() + at + 24);
            f.seek(0);
            f.write(b);
        } else if (file == QLatin1String("climb.xlsx")) {
            // An entry whose name climbs out of the folder; the reason must name it as stored.
            SheetFiles::WriteZip(p, good + SheetFiles::Parts{{QStringLiteral("../../evil.sh"), "rm -rf ~"}});
        } else if (file == QLatin1String("abs.xlsx")) {
            SheetFiles::WriteZip(p, good + SheetFiles::Parts{{QStringLiteral("/etc/passwd"), "root"}});
        } else if (file == QLatin1String("photo.xlsx")) {
            QFile f(p);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Bytes that are not a zip, under an .xlsx name: refused by what the file holds, not
            // by its extension.
            f.write(QByteArray::fromHex("89504e470d0a1a0a0000000d49484452") + QByteArray(100, '\1'));
        } else if (file == QLatin1String("other.xlsx")) {
            // A proper zip, but with nothing of a workbook in it.
            SheetFiles::WriteZip(p, {{QStringLiteral("readme.txt"), "hello"}});
        } else if (file == QLatin1String("cut.xlsx") || file == QLatin1String("cutxml.xlsx")) {
            SheetFiles::Parts parts = good;
            if (file == QLatin1String("cutxml.xlsx"))
                parts.last().second.chop(30);
            SheetFiles::WriteZip(p, parts);
            if (file == QLatin1String("cut.xlsx"))
                QVERIFY(QFile::resize(p, QFileInfo(p).size() / 2));
        } else if (file == QLatin1String("cut.xls")) {
            SheetFiles::WriteXls(p, {{QStringLiteral("商品编码")}});
            QVERIFY(QFile::resize(p, 700));
        } else if (file == QLatin1String("many.xlsx")) {
            // The dimension alone declares 1,000,002 rows. The sheet holds one, so the refusal
            // must come from the declaration.
            SheetFiles::WriteZip(p, SheetFiles::Workbook(QStringLiteral("<dimension ref=\"A1:B1000002\"/><sheetData>") +
                                                         SheetFiles::InlineRow(1, {QStringLiteral("商品编码")}) +
                                                         QStringLiteral("</sheetData>")));
        } else if (file == QLatin1String("many.csv")) {
            QFile f(p);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QByteArray b = "code,name\n";
            b.reserve(12 * 1000 * 1000);
            // A header plus 1,000,001 data rows, 1,000,002 lines in all. 12 MB is reserved because
            // no line is longer than about ten bytes.
            for (int i = 0; i <= 1000000; ++i)
                b += QByteArray::number(i) + ",x\n";
            f.write(b);
        } else {
            QFile f(p);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // Both readers must refuse each file the same way.
        for (bool ahead : {false, true}) {
            const Read r = read(p, limits, ahead);
            QVERIFY(!r.result.ok);
            QVERIFY2(r.result.error.contains(reason), qPrintable(r.result.error));
            // However far a reader got before refusing, no more than a header and a million rows
            // reached the handler.
            QVERIFY(r.rows.size() <= 1000001);
        }
    }

    // Read on a thread of its own: the same rows in the same order across many batches; a
    // handler that stops gets no row after it; a handler's exception reaches the caller.
    void readAhead()
    {
        // A header and 5000 rows, 5001 in all, enough to span many batches.
        QList<QStringList> rows{{QStringLiteral("商品编码"), QStringLiteral("商品名称")}};
        for (int i = 1; i <= 5000; ++i)
            rows << QStringList{QString::number(i), QStringLiteral("商品%1").arg(i)};
        SheetFiles::WriteCsv(path("ahead.csv"), rows, "UTF-8", true);
        const Read plain = read(path("ahead.csv"));
        const Read ahead = read(path("ahead.csv"), {}, true);
        QVERIFY2(ahead.result.ok, qPrintable(ahead.result.error));
        // The threaded reader hands over the same row numbers and texts, in the same order, as the
        // plain one.
        QCOMPARE(ahead.numbers, plain.numbers);
        QCOMPARE(ahead.rows.size(), 5001);
        for (int i = 0; i < ahead.rows.size(); ++i)
            QCOMPARE(texts(ahead.rows[i]), texts(plain.rows[i]));

        int seen = 0;
        // The handler returns false on its 700th call. The read still counts as ok, with stopped
        // set, and no 701st row arrives.
        SheetReadResult r = SheetReader::ReadAhead(path("ahead.csv"), [&](int, const QList<SheetCell> &) {
            return ++seen < 700;
        });
        QVERIFY(r.ok && r.stopped);
        QCOMPARE(seen, 700);

        seen = 0;
        // The exception thrown on the 300th row comes out of ReadAhead itself, and the count shows
        // no row was handled after it.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 SheetReader::ReadAhead(path("ahead.csv"), [&](int, const QList<SheetCell> &) {
                                     if (++seen == 300)
                                         throw std::runtime_error("stored no more");
                                     return true;
                                 }));
        QCOMPARE(seen, 300);

        // Work done meanwhile on the calling thread comes before the first row; its failure
        // stops the reader and is thrown on.
        seen = 0;
        int seenBefore = -1;
        // The fourth argument is work run on the calling thread while reading goes on. It sees
        // seen at 0, so no row was handled before it finished. The handler always returns true, so
        // all 5001 rows follow.
        r = SheetReader::ReadAhead(
            path("ahead.csv"), [&](int, const QList<SheetCell> &) { return ++seen > 0; }, {},
            [&] { seenBefore = seen; });
        QVERIFY(r.ok);
        QCOMPARE(seenBefore, 0);
        QCOMPARE(seen, 5001);
        seen = 0;
        // When that work throws, the reader stops, the exception reaches the caller, and no row is
        // handled at all.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 SheetReader::ReadAhead(
                                     path("ahead.csv"), [&](int, const QList<SheetCell> &) { return ++seen > 0; },
                                     {}, [] { throw std::runtime_error("the shop could not be read"); }));
        QCOMPARE(seen, 0);
    }
};

QTEST_GUILESS_MAIN(TestSheetReader)
#include "tst_SheetReader.moc"
