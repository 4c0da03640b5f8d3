// The document lists and the purchase summary over a small March of receipts.

#include "DocQuery.h"
#include "PurchaseSummary.h"
#include "TestDb.h"

#include <QTest>

namespace {

// Writes one document straight into the tables. The header goes into the given table, and its
// lines go into djd2 when that table is djm2, and into djd otherwise. The lines get xh numbered
// from 1 and je = sl × price, and the header's hjje is the sum of those amounts, so receipt 1 gets
// 10 × 2 + 5 × 1 = 25. An empty seller is stored as null, and the date gets a midnight time.
void doc(const char *table, qint64 pid, const char *djtype, const char *djno, const char *date, const char *seller,
         const char *psn, const char *mm, const QList<TestDb::Line> &lines)
{
    const QString m = QLatin1String(table);
    const QString d = m == QLatin1String("djm2") ? QStringLiteral("djd2") : QStringLiteral("djd");
    double total = 0;
    int xh = 0;
    for (const TestDb::Line &l : lines) {
        total += l.sl * l.price;
        TestDb::exec(
            QStringLiteral("insert into %1(pid, xh, spno, sl, price, je) values(:pid, :xh, :sp, :sl, :pr, :je)").arg(d),
            {{QStringLiteral(":pid"), pid},
             {QStringLiteral(":xh"), ++xh},
             {QStringLiteral(":sp"), l.spno},
             {QStringLiteral(":sl"), l.sl},
             {QStringLiteral(":pr"), l.price},
             {QStringLiteral(":je"), l.sl * l.price}});
    }
    TestDb::exec(QStringLiteral("insert into %1(pid, djtype, djno, djdate, sellerno, psn_dj, mm, hjje)"
                                " values(:pid, :t, :no, :d, :s, :psn, :mm, :je)")
                     .arg(m),
                 {{QStringLiteral(":pid"), pid},
                  {QStringLiteral(":t"), QLatin1String(djtype)},
                  {QStringLiteral(":no"), QLatin1String(djno)},
                  {QStringLiteral(":d"), QString::fromLatin1(date) + QStringLiteral(" 00:00:00")},
                  {QStringLiteral(":s"), *seller ? QVariant(QString::fromUtf8(seller)) : QVariant()},
                  {QStringLiteral(":psn"), QString::fromUtf8(psn)},
                  {QStringLiteral(":mm"), QString::fromUtf8(mm)},
                  {QStringLiteral(":je"), total}});
}

// March: three receipts, a stocktake, a voided receipt, the reversal of receipt 1, and a
// receipt in April. The vendor V01 has a remark of its own.
struct March {
    // Declared as the first member so the database exists before the constructor body inserts any
    // row.
    TestDb testDb;
    March()
    {
        TestDb::addGoods(QStringLiteral("G1"), QStringLiteral("螺丝"));
        TestDb::addGoods(QStringLiteral("G2"), QStringLiteral("螺母"));
        TestDb::addGoods(QStringLiteral("G3"), QStringLiteral("垫片"));
        TestDb::exec(QStringLiteral("insert into seller(sellerno, sellername, mm) values"
                                    " ('V01', '华强五金', '老客户'), ('V02', '华美建材', '')"));
        doc("djm", 1, "101", "000001", "2026-03-01", "V01", "张三", "首批", {{"G1", 10, 2}, {"G2", 5, 1}});
        doc("djm", 2, "101", "000002", "2026-03-05", "V02", "李四", "", {{"G1", 4, 2.5}});
        // GX gets no goods row above, so this line names goods the shop does not keep.
        doc("djm", 3, "101", "000003", "2026-03-31", "V01", "张三", "", {{"G3", 3, 1.11}, {"GX", 1, 9}});
        // The stocktake has type 302, reuses number 000001 and has no vendor, so only a type
        // filter tells it apart from receipt 1.
        doc("djm", 4, "302", "000001", "2026-03-05", "", "张三", "盘点", {{"G1", 1, 2}});
        // Pid 5 is written only to djm2 and djd2, so it shows up only where voided documents are
        // asked for.
        doc("djm2", 5, "101", "000004", "2026-03-10", "V01", "张三", "作废的", {{"G1", 100, 2}});
        // Each line negates a line of receipt 1, so together their quantities and amounts sum to
        // zero.
        doc("djm", 6, "101", "000005", "2026-03-20", "V01", "张三", "", {{"G1", -10, 2}, {"G2", -5, 1}});
        // Dated the first of April, so it falls outside every March filter.
        doc("djm", 7, "101", "000006", "2026-04-01", "V01", "张三", "", {{"G1", 7, 2}});
    }
};

// Selects one document type over the whole of March; the cases below show that the end day is
// included.
DocQuery::Filter march(const char *djtype = "101")
{
    DocQuery::Filter f;
    f.djtype = QLatin1String(djtype);
    f.sdt = QDate(2026, 3, 1);
    f.edt = QDate(2026, 3, 31);
    return f;
}

// Keeps the returned order, so each comparison also checks the newest-first ordering.
QStringList numbers(const QList<DocQuery::HeaderRow> &rows)
{
    QStringList out;
    for (const auto &r : rows)
        out << r.djno;
    return out;
}

} // namespace

// Needed so addColumn and QFETCH can carry a Filter value.
Q_DECLARE_METATYPE(DocQuery::Filter)

class TestPurchaseQueries : public QObject {
    Q_OBJECT
private slots:
    void headerFilters_data();
    void headerFilters();
    void headerColumns();
    void linesOfOneDocument();
    void summary_data();
    void summary();
    void summaryPrintLines();
};

void TestPurchaseQueries::headerFilters_data()
{
    QTest::addColumn<DocQuery::Filter>("filter");
    QTest::addColumn<QStringList>("found"); // newest first

    // The order is by date, newest first: 000005 (20th), 000003 (31st), 000002 (5th), 000001
    // (1st). The stocktake, the voided receipt and April are all left out.
    QTest::newRow("live receipts of March") << march() << QStringList{"000005", "000003", "000002", "000001"};
    DocQuery::Filter f = march();
    f.sellerno = QStringLiteral("V01");
    QTest::newRow("one vendor") << f << QStringList{"000005", "000003", "000001"};
    f = march();
    f.djnoFrom = QStringLiteral("000002");
    f.djnoTo = QStringLiteral("000003");
    // Both ends of the number range are included.
    QTest::newRow("number range") << f << QStringList{"000003", "000002"};
    f = march();
    f.oper = QStringLiteral("李四");
    QTest::newRow("operator") << f << QStringList{"000002"};
    f = march();
    f.voided = true;
    // Only pid 5 lives in the voided tables.
    QTest::newRow("voided") << f << QStringList{"000004"};
    f = march();
    f.sdt = f.edt = QDate(2026, 3, 31);
    // A document at midnight on the 31st is found when the start and end are both that day.
    QTest::newRow("the end day is included") << f << QStringList{"000003"};
    // Type 302 finds only the stocktake, although it shares its number with receipt 1.
    QTest::newRow("stocktakes") << march("302") << QStringList{"000001"};
    f = march();
    f.oper = QStringLiteral("' or '1'='1");
    // The quotes are matched as literal operator text, so no row qualifies.
    QTest::newRow("typed quote finds nothing") << f << QStringList();
}

void TestPurchaseQueries::headerFilters()
{
    QFETCH(DocQuery::Filter, filter);
    QFETCH(QStringList, found);
    // Each data row builds its own March before querying.
    March m;
    QCOMPARE(numbers(DocQuery::FindHeaders(filter)), found);
}

void TestPurchaseQueries::headerColumns()
{
    March m;
    const QList<DocQuery::HeaderRow> rows = DocQuery::FindHeaders(march());
    // Rows come newest first, so the last row is receipt 1 of March 1.
    const DocQuery::HeaderRow &first = rows.last();
    QCOMPARE(first.pid, qint64(1));
    QCOMPARE(first.djdate, QDate(2026, 3, 1));
    QCOMPARE(first.sellername, QStringLiteral("华强五金"));
    QCOMPARE(first.mm, QStringLiteral("首批")); // the document's memo, not the vendor's remark
    QCOMPARE(first.hjje, 25.0);
    QCOMPARE(first.psn_dj, QStringLiteral("张三"));
    // Index 2 is 000002 in the order 000005, 000003, 000002, 000001.
    QCOMPARE(rows[2].mm, QString()); // receipt 2: vendor V02 and no memo
}

void TestPurchaseQueries::linesOfOneDocument()
{
    March m;
    // With false, the live tables are read; pid 1 has two lines in xh order.
    const QList<DocQuery::LineRow> lines = DocQuery::DocumentLines(1, false);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0].spno, QStringLiteral("G1"));
    QCOMPARE(lines[0].spname, QStringLiteral("螺丝"));
    QCOMPARE(lines[0].spdw, QStringLiteral("个"));
    // The second line is G2: 5 × 1.
    QCOMPARE(lines[1].je, 5.0);

    // With true, the voided tables are read, and pid 5 has its single line there.
    QCOMPARE(DocQuery::DocumentLines(5, true).size(), 1); // the voided document's lines
    QVERIFY(DocQuery::DocumentLines(5, false).isEmpty());
    const QList<DocQuery::LineRow> unknown = DocQuery::DocumentLines(3, false);
    // The GX line is still returned although no goods row matches it; only its name is empty.
    QCOMPARE(unknown[1].spno, QStringLiteral("GX")); // a goods no longer kept still shows its line
    QVERIFY(unknown[1].spname.isEmpty());
}

void TestPurchaseQueries::summary_data()
{
    QTest::addColumn<QString>("sellerno");
    QTest::addColumn<QStringList>("rows"); // spno:sl:je

    // Voided receipt 4, the stocktake, April and the unknown goods GX never count; the
    // reversal of receipt 1 takes it back out.
    QTest::newRow("every vendor") << "" << QStringList{"G1:4:10.00", "G2:0:0.00", "G3:3:3.33"};
    // G1 and G2 still appear for V01 with zeros because receipt 1 and its reversal cancel out.
    QTest::newRow("V01") << "V01" << QStringList{"G1:0:0.00", "G2:0:0.00", "G3:3:3.33"};
    QTest::newRow("V02") << "V02" << QStringList{"G1:4:10.00"};
}

void TestPurchaseQueries::summary()
{
    QFETCH(QString, sellerno);
    QFETCH(QStringList, rows);
    March m;
    QStringList got;
    for (const auto &r : PurchaseSummary::Summarise(QDate(2026, 3, 1), QDate(2026, 3, 31), sellerno))
        got << QStringLiteral("%1:%2:%3").arg(r.spno).arg(r.sl).arg(r.je, 0, 'f', 2);
    QCOMPARE(got, rows);
}

void TestPurchaseQueries::summaryPrintLines()
{
    // The default range runs from the first of the given day's month to that day itself.
    const auto range = PurchaseSummary::DefaultRange(QDate(2026, 3, 17));
    QCOMPARE(range.first, QDate(2026, 3, 1));
    QCOMPARE(range.second, QDate(2026, 3, 17));
    // An empty vendor name prints the all-vendors label on the second line.
    QCOMPARE(PurchaseSummary::PrintLines(range.first, range.second, QString()),
             (QStringList{"日期：2026-03-01 至 2026-03-17", "厂商：全部"}));
    QCOMPARE(PurchaseSummary::PrintLines(range.first, range.second, QStringLiteral("华强五金"))[1],
             QStringLiteral("厂商：华强五金"));
}

QTEST_GUILESS_MAIN(TestPurchaseQueries)
#include "tst_PurchaseQueries.moc"
