/*
 * Checks the report queries and their csv and spreadsheet writers against a small database that
 * each test seeds for itself, with no window shown. The helpers build five retail sales whose
 * times sit on and just outside the 5 to 6 January range, with goods in categories, brands and
 * payments. Tests recompute expected figures from that same list rather than from the reports.
 * Later tests give filters wildcard and quote characters and write lists both from held rows and
 * row by row from their statement, comparing the outputs byte for byte or cell by cell.
 */
#include "CostFixture.h"
#include "Report.h"
#include "RetailReports.h"
#include "SheetReader.h"
#include "StockReports.h"
#include "XlsxSheet.h"

#include <QtTest>

namespace {

// One retail sale as addSales seeds it: its document fields, its lines as handed to AddCostDoc and
// its payments in entry order.
struct Sale {
    qint64 pid;
    QString date, djno, oper, member;
    QList<CostLine> lines;              // je and cost (held in zkd-free fields: je, inprice as cbje)
    QList<QPair<QString, double>> pays; // skno, skje
};

// The default report range: 5 January to 6 January, both days whole.
const QDate D5(2026, 1, 5), D6(2026, 1, 6);

// Retail sales around the range 5 to 6 January: the first and last second of the range count,
// the seconds just outside do not.
QList<Sale> sales()
{
    // Sales 1 and 5 fall one second before and one second after the range, so a report that counts
    // either has a boundary off by a second. Sale 4 returns one B, which leaves B at a net
    // quantity of 0 in the range.
    return {
        {1, "2026-01-04 23:59:59", "L001", "张三", "", {{"A", 1, 10}}, {{"CASH", 10}}},
        {2, "2026-01-05 00:00:00", "L002", "张三", "M1", {{"A", 2, 20}, {"B", 1, 5.5}}, {{"CASH", 20}, {"BANK", 5.5}}},
        {3, "2026-01-05 18:00:00", "L003", "O'Brien", "", {{"C", 3, 33}}, {{"BANK", 40}, {"CASH", -7}}},
        {4, "2026-01-06 23:59:59", "L004", "张三", "M1", {{"B", -1, -5.5}, {"QQ", 4, 8}}, {{"CASH", 2.5}}},
        {5, "2026-01-07 00:00:00", "L005", "张三", "", {{"A", 9, 90}}, {{"CASH", 90}}},
    };
}

void addSales()
{
    // Category 0_ holds an underscore so that later filters can check it is matched as a literal
    // character.
    TestDb::exec("insert into goodstype(typeno, typename) values('01', '食品'), ('0101', '饮料'), ('02', '日用'),"
                 " ('0_', '其它')");
    TestDb::exec("insert into brand(brandno, brandname) values('X', 'X牌'), ('Y', 'Y牌')");
    for (const char *g : {"A", "B", "C", "QQ"})
        TestDb::addGoods(g, QString::fromUtf8(g) + QStringLiteral("名"));
    TestDb::exec("update goods set typeno='01', brandno='X', spdw='个' where spno='A'");
    TestDb::exec("update goods set typeno='0101', brandno='Y' where spno='B'");
    TestDb::exec("update goods set typeno='02', brandno='X' where spno='C'");
    TestDb::exec("update goods set typeno='0_', brandno='Y' where spno='QQ'");
    // Payment method names. A code missing here gives an empty name.
    const QHash<QString, QString> names{{"CASH", "现金"}, {"BANK", "银行卡"}};
    for (const Sale &s : sales()) {
        AddCostDoc({s.pid, "203", s.date, s.lines});
        // The header's skje takes only the first payment's amount. value(0) yields a pair holding
        // 0 for a sale with no payments.
        TestDb::exec(
            "update djm set djno=:no, psn_dj=:op, membercode=:mc, skje=:sk where pid=:pid",
            {{":no", s.djno}, {":op", s.oper}, {":mc", s.member}, {":pid", s.pid}, {":sk", s.pays.value(0).second}});
        // Cost of a line: 60% of its amount.
        TestDb::exec("update djd set cbje=round(je*0.6,2) where pid=:pid", {{":pid", s.pid}});
        // Payment rows are numbered from 1 in the order the sale lists them.
        int xh = 0;
        for (const auto &p : s.pays)
            TestDb::exec(
                "insert into djsk(pid, xh, skno, skname, skje) values(:pid, :xh, :no, :name, :je)",
                {{":pid", s.pid}, {":xh", ++xh}, {":no", p.first}, {":name", names.value(p.first)}, {":je", p.second}});
    }
}

// A filter holding only a date range. With no arguments it covers D5 to D6.
ReportFilter range(const QDate &s = D5, const QDate &e = D6)
{
    ReportFilter f;
    f.sdt = s;
    f.edt = e;
    return f;
}

// Plain string comparison is chronological here because every date is written zero-padded as
// yyyy-MM-dd HH:mm:ss, so the bounds are the range's first and last second.
bool inRange(const Sale &s)
{
    return s.date >= "2026-01-05 00:00:00" && s.date <= "2026-01-06 23:59:59";
}

// Reads one field of every row as text, so row order and content compare as a single QStringList.
QStringList column(const Report &r, const QString &field)
{
    QStringList v;
    for (int i = 0; i < r.rows.size(); ++i)
        v << r.value(i, field).toString();
    return v;
}

} // namespace

class TestReports : public QObject {
    Q_OBJECT
private slots:
    void stockQueryUsesTheWholeStockFormula();
    void stockMovement();
    void grossMargin();
    void chartFigures();
    void retailDocumentsAndPayments();
    void retailGoods();
    void reversedRangeAndLiteralFilters();
    void csvText();
    void spreadsheetKeepsEveryTextInItsPlace();
    void longListWrittenFromItsStatement();
};

void TestReports::stockQueryUsesTheWholeStockFormula()
{
    TestDb db;
    addSales();
    // B holds nulls in every field but its retail quantity, and GONE has no goods row. B's closing
    // quantity comes out as -3 while its stored null opening stays null.
    TestDb::exec("insert into bala(spno, qcsl, grsl, fgsl, pdsl, xssl, fxsl, lssl) values"
                 " ('A', 10, 5, 1, -2, 0.5, 0.5, 4), ('B', null, null, null, null, null, null, 3),"
                 " ('C', 1, null, null, null, null, null, null), ('GONE', 5, null, null, null, null, null, null)");
    Report r = StockReports::StockQuery({});
    QCOMPARE(column(r, "spno"), QStringList({"A", "B", "C"})); // by category code, no row for a missing goods
    QCOMPARE(r.number(0, "qmsl"), 9.0);
    QCOMPARE(r.number(1, "qmsl"), -3.0);
    QVERIFY(r.value(1, "qcsl").isNull()); // empty stays empty
    QCOMPARE(r.value(0, "typename").toString(), QStringLiteral("食品"));

    ReportFilter f;
    f.typeno = "01"; // and the categories below it
    QCOMPARE(column(StockReports::StockQuery(f), "spno"), QStringList({"A", "B"}));
    f.brandno = "X";
    QCOMPARE(column(StockReports::StockQuery(f), "spno"), QStringList({"A"}));
    // Resetting the filter drops both the category and the brand before the code is tried.
    f = {};
    // A lower-case c still finds goods C.
    f.spno = "c";
    QCOMPARE(column(StockReports::StockQuery(f), "spno"), QStringList({"C"}));
}

void TestReports::stockMovement()
{
    TestDb db;
    TestDb::exec("insert into goodstype(typeno, typename) values('01', '食品'), ('0101', '饮料')");
    for (const char *g : {"A", "B", "Z"})
        TestDb::addGoods(g, QString::fromUtf8(g) + QStringLiteral("名"));
    TestDb::exec("update goods set typeno='01'");
    TestDb::exec("update goods set typeno='0101' where spno='B'");
    AddOpening("A", 10, 50);
    AddOpening("B", 2, 10);
    // A purchase one second before the range joins the opening figures: A opens at 10 + 5 = 15
    // units and 50 + 30 = 80.
    AddCostDoc({1, "101", "2026-01-04 23:59:59", {{"A", 5, 30}}});
    // A purchase on the range's first second. Z has no opening entry at all.
    AddCostDoc({2, "101", "2026-01-05 00:00:00", {{"A", 10, 60}, {"Z", 1, 7}}});
    // A retail document on the range's last second. The update below sets its cost to 5 per unit,
    // so A's 8 units cost 40 and B's 2 cost 10.
    AddCostDoc({3, "203", "2026-01-06 23:59:59", {{"A", 8, 96}, {"B", 2, 30}}});
    // Type 302 lands in B's stocktake column, pdsl.
    AddCostDoc({4, "302", "2026-01-06 10:00:00", {{"B", 1, 4}}});
    // One second after the range, so it must move no figure.
    AddCostDoc({5, "203", "2026-01-07 00:00:00", {{"A", 1, 12}}});
    TestDb::exec("update djd set cbje=5*sl where pid in (3, 5)");
    QList<int> progress;
    // The callback records the first argument of each progress call. The test only checks that at
    // least one call came.
    const Report r = StockReports::StockMovement(range(), [&](int d, int) { progress << d; });
    QVERIFY(!progress.isEmpty());
    QCOMPARE(column(r, "spno"), QStringList({"A", "B", "Z"})); // Z has no opening row: last
    // A closes at 15 + 10 - 8 = 17 units and 80 + 60 - 40 = 100, so its unit cost is 100 / 17,
    // shown rounded as 5.88.
    const QVariantMap a{{"qcsl", 15.0}, {"qcje", 80.0}, {"grsl", 10.0},  {"grje", 60.0},   {"lssl", 8.0},
                        {"lsje", 40.0}, {"qmsl", 17.0}, {"qmje", 100.0}, {"qmprice", 5.88}};
    // qFuzzyCompare lets rounded values such as 5.88 match without exact binary equality.
    for (auto it = a.begin(); it != a.end(); ++it)
        QVERIFY2(qFuzzyCompare(r.number(0, it.key()), it.value().toDouble()), qPrintable(it.key()));
    // B: 2/10 + stocktake 1/4 - retail 2/10 = 1/4; Z: only a purchase in the range.
    QCOMPARE(r.number(1, "qmsl"), 1.0);
    QCOMPARE(r.number(1, "qmje"), 4.0);
    QCOMPARE(r.number(1, "pdsl"), 1.0);
    // Z closes at its one purchased unit, which cost 7.
    QCOMPARE(r.number(2, "qmprice"), 7.0);
    QCOMPARE(r.value(2, "spname").toString(), QStringLiteral("Z名"));
    // The footer sums closing amounts: 100 + 4 + 7 = 111.
    QCOMPARE(r.footer(r.indexOf("qmje")), QStringLiteral("111.00"));
    QCOMPARE(r.footer(r.indexOf("typename")), QStringLiteral("合计："));
    // Unit cost is not summed, so its footer stays empty.
    QVERIFY(r.footer(r.indexOf("qmprice")).isEmpty());

    // Closing quantity 0: unit cost 0 whatever the amount.
    const Report late = StockReports::StockMovement(range(QDate(2026, 1, 7), QDate(2026, 1, 7)));
    // On 7 January alone, B still carries its closing unit from the earlier documents.
    QCOMPARE(late.number(1, "qmsl"), 1.0);
    // After these two edits B closes at 2 + 1 - 3 = 0 units while its amount is 10 + 3 - 10 = 3.
    // This is the case where unit cost cannot be amount over quantity.
    TestDb::exec("update djd set sl=1, cbje=3 where pid=4");
    TestDb::exec("update djd set sl=3 where pid=3 and spno='B'");
    const Report zero = StockReports::StockMovement(range());
    QCOMPARE(zero.number(1, "qmsl"), 0.0);
    QCOMPARE(zero.number(1, "qmprice"), 0.0);

    // A category counts only goods of exactly that code.
    ReportFilter f = range();
    // A and Z carry 01 and B's 0101 is left out, unlike in StockQuery, where 01 also takes 0101.
    f.typeno = "01";
    QCOMPARE(column(StockReports::StockMovement(f), "spno"), QStringList({"A", "Z"}));
}

void TestReports::grossMargin()
{
    TestDb db;
    for (const char *g : {"A", "B", "C"})
        TestDb::addGoods(g);
    // Only the 203 and 201 documents count as sales below. The 101 purchase of C adds no row.
    AddCostDoc({1, "203", "2026-01-05 09:00:00", {{"A", 1, 30}, {"B", 1, 0}}});
    AddCostDoc({2, "203", "2026-01-05 10:00:00", {{"A", 1, 30}}});
    AddCostDoc({3, "201", "2026-01-06 18:00:00", {{"A", 1, 40}}});
    AddCostDoc({4, "101", "2026-01-06 18:00:00", {{"C", 5, 40}}});
    // Costs: A 20 in document 1 and 25 in documents 2 and 3, and B 6. The purchase keeps its own
    // cost.
    TestDb::exec("update djd set cbje=case when spno='B' then 6 when pid=1 then 20 else 25 end where pid<4");
    const Report r = StockReports::GrossMargin(range());
    QCOMPARE(column(r, "spno"), QStringList({"A", "B"}));
    // A sells 1 + 1 + 1 units for 30 + 30 + 40 = 100 against a cost of 70, so its margin is 30 and
    // its rate 30 percent.
    QCOMPARE(r.number(0, "sl"), 3.0);
    QCOMPARE(r.number(0, "xsje"), 100.0);
    QCOMPARE(r.number(0, "mlje"), 30.0);
    QCOMPARE(r.number(0, "mlv"), 30.0);
    // B sold for 0, so its rate has no base and stays null, while its margin is the bare -6 cost.
    QVERIFY(r.value(1, "mlv").isNull());
    QCOMPARE(r.number(1, "mlje"), -6.0);
    QCOMPARE(r.footer(r.indexOf("xsje")), QStringLiteral("100.00"));
    // The rate column has no footer, as summing percentages would mean nothing.
    QVERIFY(r.footer(r.indexOf("mlv")).isEmpty());
}

void TestReports::chartFigures()
{
    TestDb db;
    addSales();
    // Per day of the range: sales and gross profit (costs are 60% of each line, rounded).
    const QList<StockReports::DayMargin> days = StockReports::DailyMargin(range(), true);
    // Sales 1 and 5 lie outside the range, leaving two days.
    QCOMPARE(days.size(), 2);
    QCOMPARE(days.at(0).day, D5);
    // Day 5 holds sales 2 and 3, and profit is the 40 percent left after cost: 8 + 2.2 + 13.2.
    QCOMPARE(days.at(0).sales, 20.0 + 5.5 + 33.0);
    QCOMPARE(days.at(0).profit, 8.0 + 2.2 + 13.2);
    // Day 6 holds sale 4 alone: the returned B at -5.5 plus QQ at 8.
    QCOMPARE(days.at(1).sales, -5.5 + 8.0);
    ReportFilter f = range();
    f.typeno = "01"; // retail goods: 01 and below; gross margin: 01 exactly
    // With true, category 01 takes A's 20 plus B's 5.5 from 0101. With false it takes only A.
    QCOMPARE(StockReports::DailyMargin(f, true).at(0).sales, 25.5);
    QCOMPARE(StockReports::DailyMargin(f, false).at(0).sales, 20.0);
    // The top two by profit are C at 13.2, then A at 8 from sale 2. B nets 0 after its return and
    // QQ makes only 3.2.
    const QList<StockReports::GoodsProfit> top = StockReports::TopGoodsByProfit(range(), true, 2);
    QCOMPARE(top.size(), 2);
    QCOMPARE(top.at(0).spno, QStringLiteral("C"));
    QCOMPARE(top.at(0).profit, 13.2);
    QCOMPARE(top.at(1).spno, QStringLiteral("A"));
    // A reversed range gives an empty list rather than an error.
    QVERIFY(StockReports::DailyMargin(range(D6, D5), false).isEmpty());
}

void TestReports::retailDocumentsAndPayments()
{
    TestDb db;
    addSales();
    // Expected totals come from the sales list itself: L002, L003 and L004 add up to 25.5 + 33 +
    // 2.5 = 61.
    double hjje = 0;
    QStringList nos;
    for (const Sale &s : sales())
        if (inRange(s)) {
            nos << s.djno;
            for (const CostLine &l : s.lines)
                hjje += l.je;
        }
    Report docs = RetailReports::Documents(range());
    QCOMPARE(docs.footer(docs.indexOf("djno")), QString::number(docs.rows.size())); // the number of documents
    QCOMPARE(column(docs, "djno"), nos);
    QCOMPARE(docs.sum("hjje"), hjje);
    QCOMPARE(docs.footer(docs.indexOf("hjje")), QString::number(hjje, 'f', 2));

    ReportFilter f = range();
    // A name holding a quote must still match as written.
    f.oper = "O'Brien";
    QCOMPARE(column(RetailReports::Documents(f), "djno"), QStringList({"L003"}));
    f = range();
    f.membercode = "M1";
    f.djno = "L004";
    QCOMPARE(column(RetailReports::Documents(f), "djno"), QStringList({"L004"}));

    // A document's lines and payments are fetched by its pid, with no date filter.
    const Report lines = RetailReports::DocumentLines(2);
    QCOMPARE(column(lines, "spno"), QStringList({"A", "B"}));
    QCOMPARE(lines.sum("je"), 25.5);
    QCOMPARE(lines.value(0, "spname").toString(), QStringLiteral("A名"));
    // Sale 3 pays 40 by card and -7 in cash, 33 net.
    QCOMPARE(RetailReports::DocumentPayments(3).sum("skje"), 33.0);

    // Payments: every row of the range, then per day, operator and method.
    double paid = 0;
    int rows = 0;
    // Keys join day, operator and method name with a bar, the same way the loop below builds keys
    // from the summary's rows.
    QMap<QString, QPair<double, int>> perGroup; // day|oper|method
    const QHash<QString, QString> names{{"CASH", "现金"}, {"BANK", "银行卡"}};
    for (const Sale &s : sales())
        if (inRange(s))
            for (const auto &p : s.pays) {
                paid += p.second;
                ++rows;
                // left(10) keeps just the yyyy-MM-dd day of the sale.
                auto &g = perGroup[s.date.left(10) + "|" + s.oper + "|" + names.value(p.first)];
                g.first += p.second;
                ++g.second;
            }
    const Report pay = RetailReports::Payments(range());
    QCOMPARE(pay.rows.size(), rows);
    QCOMPARE(pay.sum("skje"), paid);
    const Report sum = RetailReports::PaymentSummary(range());
    QCOMPARE(sum.rows.size(), perGroup.size());
    for (int i = 0; i < sum.rows.size(); ++i) {
        const QString k = sum.value(i, "djdate").toString() + "|" + sum.value(i, "psn_dj").toString() + "|" +
                          sum.value(i, "skname").toString();
        QVERIFY2(perGroup.contains(k), qPrintable(k));
        QCOMPARE(sum.number(i, "skje"), perGroup.value(k).first);
        // cs counts the payment rows of each group.
        QCOMPARE(sum.number(i, "cs"), double(perGroup.value(k).second));
    }
    QCOMPARE(sum.sum("cs"), double(rows));
    f = range();
    f.skno = "BANK";
    // Card payments in the range: 5.5 in sale 2 and 40 in sale 3.
    QCOMPARE(RetailReports::PaymentSummary(f).sum("skje"), 45.5);
    f.oper = "张三";
    // Adding operator 张三 leaves only sale 2's card payment, since sale 3 is O'Brien's.
    QCOMPARE(RetailReports::Payments(f).sum("skje"), 5.5);
}

void TestReports::retailGoods()
{
    TestDb db;
    addSales();
    // Sums the quantity and amount of the in-range lines of the given goods, to set against the
    // report totals.
    auto expect = [](const QStringList &goods) {
        double sl = 0, je = 0;
        for (const Sale &s : sales())
            if (inRange(s))
                for (const CostLine &l : s.lines)
                    if (goods.contains(l.spno)) {
                        sl += l.sl;
                        je += l.je;
                    }
        return qMakePair(sl, je);
    };
    Report r = RetailReports::GoodsLines(range());
    // Two lines from sale 2, one from sale 3 and two from sale 4.
    QCOMPARE(r.rows.size(), 5);
    QCOMPARE(r.sum("je"), expect({"A", "B", "C", "QQ"}).second);
    QCOMPARE(r.value(0, "typename").toString(), QStringLiteral("食品"));

    ReportFilter f = range();
    f.typeno = "01"; // 01 and 0101
    r = RetailReports::GoodsSummary(f);
    QCOMPARE(column(r, "spno"), QStringList({"A", "B"}));
    QCOMPARE(r.sum("sl"), expect({"A", "B"}).first);
    QCOMPARE(r.sum("je"), expect({"A", "B"}).second);
    QCOMPARE(r.number(1, "sl"), 0.0); // sold and returned
    f.brandno = "Y";
    // Brand Y within category 01 and below keeps only B's two lines. QQ is brand Y but in category
    // 0_.
    QCOMPARE(column(RetailReports::GoodsLines(f), "spno"), QStringList({"B", "B"}));
    f = range();
    f.spno = "C";
    f.djno = "L003";
    // Both filters together pick the single C line of sale 3.
    QCOMPARE(RetailReports::GoodsLines(f).sum("sl"), 3.0);
    r = RetailReports::GoodsSummary(range());
    QCOMPARE(column(r, "spno"), QStringList({"A", "B", "C", "QQ"})); // by category code: 01, 0101, 02, 0_
}

void TestReports::reversedRangeAndLiteralFilters()
{
    TestDb db;
    addSales();
    // Each exportable report must give no rows for a reversed range, yet still list its columns.
    for (const auto &n : Reports::ExportNames()) {
        if (n.first == "kcqry")
            continue; // no date range
        Report r;
        QVERIFY(Reports::Run(n.first, range(D6, D5), &r));
        QVERIFY2(r.rows.isEmpty(), qPrintable(n.first));
        QVERIFY(!r.columns.isEmpty());
    }
    ReportFilter f = range();
    f.typeno = "0_"; // the code itself, not "0 and any character"
    QCOMPARE(column(RetailReports::GoodsSummary(f), "spno"), QStringList({"QQ"}));
    // A percent sign is no wildcard either, so no code matches.
    f.typeno = "0%";
    QVERIFY(RetailReports::GoodsLines(f).rows.isEmpty());
    f = range();
    f.djno = "L00%";
    // L00% is taken literally and matches no document number.
    QVERIFY(RetailReports::Documents(f).rows.isEmpty());
    f = range();
    // The quotes are part of the operator name being looked for, and no sale has that name.
    f.oper = "O'Brien' or '1'='1";
    QVERIFY(RetailReports::Payments(f).rows.isEmpty());
    Report none;
    // An unknown report name makes Run return false.
    QVERIFY(!Reports::Run("nosuch", range(), &none));
}

void TestReports::csvText()
{
    Report r;
    // b and c are summed under band 期初, which prefixes their csv titles. d, whose last flag is
    // false, does not appear in the csv at all.
    r.columns = {{"a", "名称", 100, "", false, ReportColumn::NoFooter, "", "", true},
                 {"b", "数量", 80, "", true, ReportColumn::Sum, "", "期初", true},
                 {"c", "金额", 80, "0.00", true, ReportColumn::Sum, "", "期初", true},
                 {"d", "hidden", 100, "", false, ReportColumn::NoFooter, "", "", false}};
    // The null quantity is written as an empty cell and adds nothing to the sum. The comma and
    // quotes in the first name force quoting, with each inner quote doubled.
    r.rows = {{"x,\"y\"", 1.5, 2.0, "no"}, {"z", QVariant(), 3.456, "no"}};
    // The first three bytes of the csv are skipped before decoding, so only the text is compared.
    const QString csv = QString::fromUtf8(ReportText::Csv(r).mid(3));
    // Footer row: 1.5 for b, and 2 + 3.456 = 5.456 for c, written 5.46 under c's format.
    QCOMPARE(csv, QStringLiteral("名称,期初-数量,期初-金额\r\n\"x,\"\"y\"\"\",1.5,2.00\r\nz,,3.46\r\n,1.5,5.46\r\n"));
    QCOMPARE(ReportText::DateLine(D5, D6), QStringLiteral("日期：2026-01-05 至 2026-01-06"));

    // Amounts read with thousands separators in the list and its footer; in the csv they stay
    // plain numbers, and codes of digits stay text with their leading zeros.
    Report money = StockReports::StockMovement([] {
        ReportFilter f;
        f.columnsOnly = true;
        return f;
    }());
    // Only the column list of this report is used, to borrow the amount column's format.
    const int qcje = money.indexOf("qcje");
    QCOMPARE(money.columns.at(qcje).format, QStringLiteral("#,##0.00"));
    Report big;
    big.columns = {{"spno", "商品编码", 100, "", false, ReportColumn::NoFooter, "", "", true}, money.columns.at(qcje)};
    // Clearing the band leaves the title as plain 成本金额.
    big.columns[1].band.clear();
    // A code with leading zeros and a long all-digit code, beside an amount above a hundred
    // million.
    big.rows = {{"000123", 111572298.03}, {"6901234567892", 1000.0}};
    QCOMPARE(big.text(0, 1), QStringLiteral("111,572,298.03"));
    // 1000 is added to the first amount, giving 111,573,298.03.
    QCOMPARE(big.footer(1), QStringLiteral("111,573,298.03"));
    // Both digit codes are written as a quoted ="..." formula so they stay text. The amounts are
    // written without separators.
    QCOMPARE(QString::fromUtf8(ReportText::Csv(big).mid(3)),
             QStringLiteral("商品编码,成本金额\r\n\"=\"\"000123\"\"\",111572298.03\r\n"
                            "\"=\"\"6901234567892\"\"\",1000.00\r\n,111573298.03\r\n"));
}

// jxc-admin writes a long list from its statement row by row: the same lines, footer and
// spreadsheet as from the rows held in memory.
void TestReports::longListWrittenFromItsStatement()
{
    TestDb db;
    addSales();
    TestDb::exec("insert into bala(spno, qcsl, grsl, fgsl, pdsl, xssl, fxsl, lssl) values"
                 " ('A', 10, 5, 1, -2, 0.5, 0.5, 4), ('B', null, null, null, null, null, null, 3),"
                 " ('C', 1.25, null, null, null, null, null, null)");
    // The same query runs twice: once holding its rows, and once paged, so that rows are read from
    // the statement only when the list is written.
    const Report held = StockReports::StockQuery({});
    ReportFilter f;
    f.paged = true;
    const Report paged = StockReports::StockQuery(f);
    QVERIFY(paged.isPaged() && paged.rows.isEmpty() && held.rows.size() == 3);
    // The paged report's csv must equal the held one byte for byte, footer included.
    QCOMPARE(ReportText::Csv(paged), ReportText::Csv(held));

    QTemporaryDir dir;
    QString why;
    qsizetype rows = 0;
    // rows receives the number of data rows written, which excludes the titles and the footer.
    QVERIFY2(ReportText::WriteCsv(paged, dir.filePath("kc.csv"), &why, &rows), qPrintable(why));
    QCOMPARE(rows, qsizetype(3));
    QFile csv(dir.filePath("kc.csv"));
    QVERIFY(csv.open(QIODevice::ReadOnly));
    QCOMPARE(csv.readAll(), ReportText::Csv(held));
    for (const Report *r : {&held, &paged}) {
        QVERIFY2(ReportText::WriteXlsx(*r, dir.filePath(r == &held ? "held.xlsx" : "paged.xlsx"), &why, &rows),
                 qPrintable(why));
        QCOMPARE(rows, qsizetype(3));
    }
    // Read back as a shop's spreadsheet would be: every cell of every row the same.
    auto sheet = [&](const char *name) {
        QStringList lines;
        // Flattens each row into its number, then kind:text:number for every cell, so two files
        // compare as string lists. A failed read yields its error as the only line.
        const SheetReadResult read = SheetReader::Read(dir.filePath(name), [&](int n, const QList<SheetCell> &cells) {
            QStringList line{QString::number(n)};
            for (const SheetCell &c : cells)
                line << QString::number(c.kind) + QLatin1Char(':') + c.text + QLatin1Char(':') + QString::number(c.number);
            lines << line.join(QLatin1Char('|'));
            return true;
        });
        return read.ok ? lines : QStringList{read.error};
    };
    const QStringList fromRows = sheet("held.xlsx");
    QCOMPARE(fromRows.size(), 5); // titles, three goods, the footer
    QCOMPARE(sheet("paged.xlsx"), fromRows);
}

// The spreadsheet holds every text as typed, whatever its characters, in its own column (past
// Z too); numbers stay numbers and days real dates.
void TestReports::spreadsheetKeepsEveryTextInItsPlace()
{
    // Texts with XML markup, spaces at both ends, a tab and a newline, a control character,
    // characters outside the basic plane, a leading-zero code, and one longer than a cell holds.
    const QStringList texts{QStringLiteral("A&B <c> \"d\" 'e'"), QStringLiteral("  两端有空格 "),
                            QStringLiteral("tab\there\nline"), QStringLiteral("bell\x07" "end"),
                            QStringLiteral("𠀀𝄞 outside the basic plane"), QStringLiteral("0012"),
                            QString(40000, QLatin1Char('x'))};
    SheetData data;
    // Thirty columns reach past Z into two-letter names. Each column with col % 3 == 1 is numeric
    // with the #,##0.00 format.
    for (int c = 0; c < 30; ++c)
        data.columns.append({QStringLiteral("列%1").arg(c), QString(), 80, c % 3 == 1, c % 3 == 1 ? "#,##0.00" : ""});
    data.rows = 2;
    data.cell = [&](int row, int col) -> QVariant {
        // -1234.565 is expected back as -1234.57, and -0.0 as 0.
        if (col % 3 == 1)
            return row == 0 ? QVariant(-1234.565) : QVariant(-0.0);
        if (col == 27)
            return QStringLiteral("2026-02-28 23:59:59");
        if (col == 29)
            return QStringLiteral("2026-02-30"); // no such day: a text
        // Texts cycle through the list by position, so each of the seven lands in several cells.
        return texts.at((row * 30 + col) % texts.size());
    };
    QTemporaryDir dir;
    const QString path = dir.filePath("cells.xlsx");
    QString why;
    QVERIFY2(WriteSheetXlsx(data, path, &why), qPrintable(why));
    QList<QList<SheetCell>> read;
    const SheetReadResult r = SheetReader::Read(path, [&](int, const QList<SheetCell> &cells) {
        read << cells;
        return true;
    });
    QVERIFY2(r.ok, qPrintable(r.error));
    // Three rows: the titles and the two data rows.
    QCOMPARE(read.size(), 3);
    QCOMPARE(read[0].size(), 30);
    // The last title, in the thirtieth column, sits past Z.
    QCOMPARE(read[0][29].text, QStringLiteral("列29"));
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 30; ++col) {
            const SheetCell &cell = read[row + 1].value(col);
            if (col % 3 == 1) {
                QCOMPARE(cell.kind, SheetCell::Number);
                QCOMPARE(cell.number, row == 0 ? -1234.57 : 0.0);
            } else if (col == 27) {
                QCOMPARE(cell.kind, SheetCell::Date);
                QCOMPARE(cell.text, QStringLiteral("2026-02-28 23:59:59"));
            } else if (col == 29) {
                // An impossible day keeps its text unchanged.
                QCOMPARE(cell.text, QStringLiteral("2026-02-30"));
            } else {
                const QString typed = texts.at((row * 30 + col) % texts.size());
                QCOMPARE(cell.kind, SheetCell::Text);
                // A cell holds at most 32,767 characters; characters XML cannot carry are kept
                // in the spreadsheet's own escape.
                QCOMPARE(cell.text, typed.size() > 32767 ? typed.left(32767)
                                                         : QString(typed).replace(QChar(7), QStringLiteral("_x0007_")));
            }
        }
}

QTEST_GUILESS_MAIN(TestReports)
#include "tst_Reports.moc"
