// The month rows against the lines: after random saves, changes, voids, reversals and cost runs
// the rows equal the lines' sums, and the stock movement and gross margin over any range (whole
// months, cut months, one day) and the retail goods summary equal a recomputation from the lines.
#include "CbFun.h"
#include "CostCalc.h"
#include "CostFixture.h"
#include "DBFun.h"
#include "Dialect.h"
#include "Report.h"
#include "RetailReports.h"
#include "Sql.h"
#include "StockReports.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {

// The four goods that random lines draw from.
const QStringList kGoods{"A", "B", "C", "D"};
// The first three types add to stock and the last three take from it, as the column table in
// compareReports shows.
const QStringList kTypes{"101", "102", "302", "201", "202", "203"};
// Five months, November through March; every random date falls in this span, both ends included.
const QDate kFirst(2025, 11, 1), kLast(2026, 3, 31);

// Sums of quantity, amount and cost amount for one goods and type.
struct Sums {
    double sl = 0, je = 0, cbje = 0;
};
// Per goods and type, the lines dated from..to (from invalid: since the first).
QHash<QString, QHash<QString, Sums>> lineSums(const QDate &from, const QDate &to)
{
    QHash<QString, QHash<QString, Sums>> out;
    // Only the live tables djm and djd are summed. The bounds are the start of the first day and
    // the end of the last day, so both days count whole, and an invalid from becomes 1900-01-01.
    QSqlQuery q = OpenList(
        QStringLiteral("select d.spno, m.djtype, sum(d.sl), sum(d.je), sum(d.cbje) from djm m"
                       " join djd d on m.pid=d.pid where m.djdate>=:s and m.djdate<=:e"
                       " group by d.spno, m.djtype"),
        {{":s", MyFun::DayStartText(from.isValid() ? from : QDate(1900, 1, 1))}, {":e", MyFun::DayEndText(to)}});
    while (q.next())
        out[q.value(0).toString()][q.value(1).toString()] = {q.value(2).toDouble(), q.value(3).toDouble(),
                                                             q.value(4).toDouble()};
    return out;
}

// Drives a random history from a seed, so the same seed always replays the same operations.
class Shop {
public:
    explicit Shop(quint32 seed) : rng(seed) {}
    QRandomGenerator rng;
    // Pids of documents still in djm that may be changed, voided or reversed; a void removes its
    // pid.
    QList<qint64> live;
    // AddCostDoc takes the pid explicitly, so the next free one is tracked here.
    qint64 nextPid = 1;

    QString randomDate()
    {
        // The bound is daysTo + 1 so that kLast itself can be drawn.
        const QDate d = kFirst.addDays(rng.bounded(int(kFirst.daysTo(kLast)) + 1));
        // Keeps the first 11 characters of the day-start text and appends a random hour and
        // minute, so documents fall at any time of day and test the day-end cut.
        return MyFun::DayStartText(d).left(11) + QStringLiteral("%1:%2:00")
                                                     .arg(rng.bounded(24), 2, 10, QLatin1Char('0'))
                                                     .arg(rng.bounded(60), 2, 10, QLatin1Char('0'));
    }
    QList<CostLine> randomLines()
    {
        QList<CostLine> lines;
        // One to three lines, since the upper bound is exclusive.
        for (int i = rng.bounded(1, 4); i > 0; --i) {
            // The quantity runs from −2 to 11, with a half added one time in four, so negative and
            // fractional quantities both occur.
            const double sl = rng.bounded(-2, 12) + (rng.bounded(4) == 0 ? 0.5 : 0.0);
            lines.append(
                {kGoods.at(rng.bounded(int(kGoods.size()))), sl, std::round(sl * rng.bounded(100, 2000)) / 100});
        }
        return lines;
    }
    void save()
    {
        const qint64 pid = nextPid++;
        // Inserting and posting commit together, so the lines and the month rows never part.
        Transaction t;
        AddCostDoc({pid, kTypes.at(rng.bounded(int(kTypes.size()))), randomDate(), randomLines()});
        DBFun::PostDocument(pid, DBFun::PostDirection::Add);
        t.commit();
        live << pid;
    }
    // As an editor saves a change: out of stock as it was, changed, posted again.
    void change(qint64 pid)
    {
        Transaction t;
        // Posting is taken out under the old date and lines, so the month rows lose them from the
        // month they were in.
        DBFun::PostDocument(pid, DBFun::PostDirection::Subtract);
        TestDb::exec("update djm set djdate=:d where pid=:pid", {{":d", randomDate()}, {":pid", pid}});
        // Raises the first line by 1 and 3.25; together with the new date, the document may move
        // to another month.
        TestDb::exec("update djd set sl=sl+1, je=je+3.25 where pid=:pid and xh=1", {{":pid", pid}});
        DBFun::PostDocument(pid, DBFun::PostDirection::Add);
        t.commit();
    }
    // Documents of the types with a numbering (the ones the screens reverse).
    static bool numbered(qint64 pid)
    {
        // True when djparams holds a row for the document's type.
        return TestDb::value("select count(*) from djparams p join djm m on m.djtype=p.djtype where m.pid=:pid",
                             {{":pid", pid}})
                   .toInt() > 0;
    }
    void step()
    {
        // Out of 12: 0–5 save (half the steps), 6–7 change, 8 void, 9 reverse when the type is
        // numbered and otherwise nothing, 10–11 run the cost calculation for one month.
        const int op = rng.bounded(12);
        const qint64 some = live.isEmpty() ? 0 : live.at(rng.bounded(int(live.size())));
        // With nothing live, any op falls back to a save.
        if (op < 6 || !some) {
            save();
        } else if (op < 8) {
            change(some);
        } else if (op == 8) {
            QString why;
            QVERIFY2(DBFun::VoidDocument(some, &why), qPrintable(why));
            live.removeOne(some);
        } else if (op == 9 && numbered(some)) {
            QString why;
            qint64 pid = 0;
            // The original stays live and the reversal joins it. nextPid moves past the reversal's
            // pid so that a later save does not reuse it.
            QVERIFY2(DBFun::ReverseDocument(some, &why, &pid), qPrintable(why));
            live << pid;
            nextPid = qMax(nextPid, pid + 1);
        } else if (op >= 10) {
            // One of the five months; addMonths(1).addDays(-1) gives that month's last day.
            const QDate month = kFirst.addMonths(rng.bounded(5));
            const auto r = CbFun::RunCostCalculation(month, month.addMonths(1).addDays(-1));
            QVERIFY2(r.ok, qPrintable(r.message));
        }
    }
};

void compareRows()
{
    const QString month = Dialect::monthOf(QStringLiteral("m.djdate"));
    const QString fromLines =
        QStringLiteral("select d.spno, %1, m.djtype, count(*), round(sum(d.sl),4), round(sum(d.je),4),"
                       " round(sum(coalesce(d.cbje,0)),4) from djm m join djd d on m.pid=d.pid"
                       " group by d.spno, %1, m.djtype order by 1, 2, 3")
            .arg(month);
    // balm must equal the lines grouped by goods, month and type, with line count, figures rounded
    // to 4 places and null cbje read as 0, in the same order. Voided documents are not in djd, so
    // the month rows must have dropped them.
    QCOMPARE(TestDb::rows(QStringLiteral("select spno, ym, djtype, cnt, round(sl,4), round(je,4), round(cbje,4)"
                                         " from balm order by 1, 2, 3")),
             TestDb::rows(fromLines));
}

bool near(double a, double b)
{
    // Absolute tolerance for floating sums built in different orders.
    return std::fabs(a - b) < 1e-6;
}

void compareReports(const QDate &s, const QDate &e)
{
    const QString what = s.toString(Qt::ISODate) + QStringLiteral("..") + e.toString(Qt::ISODate);
    ReportFilter f;
    f.sdt = s;
    f.edt = e;
    // Everything before the start day feeds the opening columns.
    const auto before = lineSums(QDate(), s.addDays(-1));
    const auto in = lineSums(s, e);
    const Report mv = StockReports::StockMovement(f);
    // The expected goods are those with lines before or within the range, plus every goods with a
    // bala row, and the report must have exactly that many rows.
    QSet<QString> expected(before.keyBegin(), before.keyEnd());
    for (auto it = in.keyBegin(); it != in.keyEnd(); ++it)
        expected.insert(*it);
    QSqlQuery b = OpenList(QStringLiteral("select spno, qcsl, qcje from bala"));
    QHash<QString, QPair<double, double>> opening;
    while (b.next()) {
        expected.insert(b.value(0).toString());
        opening.insert(b.value(0).toString(), {b.value(1).toDouble(), b.value(2).toDouble()});
    }
    QCOMPARE(mv.rows.size(), expected.size());
    struct Col {
        const char *sl, *je;
        QString type;
        bool out;
    };
    // Inflow columns are compared with je and outflow columns with cbje.
    const QList<Col> cols{{"grsl", "grje", "101", false}, {"fgsl", "fgje", "102", false},
                          {"pdsl", "pdje", "302", false}, {"xssl", "xsje", "201", true},
                          {"fxsl", "fxje", "202", true},  {"lssl", "lsje", "203", true}};
    for (int i = 0; i < mv.rows.size(); ++i) {
        const QString spno = mv.value(i, "spno").toString();
        // Starts from the bala opening; each earlier in-type line adds sl and je, and each earlier
        // out-type line subtracts sl and cbje. With A at 10/80, an earlier 101 line of 2 for 20
        // and a 201 line of 1 costing 8 give 11 and 92.
        double qcsl = opening.value(spno).first, qcje = opening.value(spno).second;
        for (const Col &c : cols) {
            const Sums pre = before.value(spno).value(c.type), now = in.value(spno).value(c.type);
            qcsl += c.out ? -pre.sl : pre.sl;
            qcje += c.out ? -pre.cbje : pre.je;
            QVERIFY2(near(mv.number(i, c.sl), now.sl), qPrintable(what + spno + c.sl));
            QVERIFY2(near(mv.number(i, c.je), c.out ? now.cbje : now.je), qPrintable(what + spno + c.je));
        }
        QVERIFY2(near(mv.number(i, "qcsl"), qcsl), qPrintable(what + spno + "qcsl"));
        QVERIFY2(near(mv.number(i, "qcje"), qcje), qPrintable(what + spno + "qcje"));
    }
    const Report gm = StockReports::GrossMargin(f);
    int sold = 0;
    for (auto it = in.begin(); it != in.end(); ++it) {
        Sums s3;
        bool any = false;
        // The three sales types are summed as stored, and each goods with any of them must have
        // one gross margin row.
        for (const char *t : {"201", "202", "203"})
            if (it->contains(t)) {
                any = true;
                s3.sl += it->value(t).sl;
                s3.je += it->value(t).je;
                s3.cbje += it->value(t).cbje;
            }
        if (!any)
            continue;
        ++sold;
        int row = -1;
        for (int i = 0; i < gm.rows.size(); ++i)
            if (gm.value(i, "spno").toString() == it.key())
                row = i;
        QVERIFY2(row >= 0, qPrintable(what + it.key()));
        QVERIFY2(near(gm.number(row, "sl"), s3.sl) && near(gm.number(row, "xsje"), s3.je) &&
                     near(gm.number(row, "cbje"), s3.cbje),
                 qPrintable(what + it.key()));
    }
    // With every expected row found, an equal count rules out extra rows.
    QCOMPARE(gm.rows.size(), sold);
    // The retail goods summary: the retail lines' quantity and amount per goods.
    const Report rs = RetailReports::GoodsSummary(f);
    int retail = 0;
    // Every retail summary row must be a goods with 203 lines in the range; the loop below then
    // subtracts the number of such goods, so the net count of 0 rules out any missing row.
    for (int i = 0; i < rs.rows.size(); ++i) {
        const QString spno = rs.value(i, "spno").toString();
        const Sums s203 = in.value(spno).value("203");
        QVERIFY2(in.value(spno).contains("203"), qPrintable(what + spno));
        QVERIFY2(near(rs.number(i, "sl"), s203.sl) && near(rs.number(i, "je"), s203.je), qPrintable(what + spno));
        ++retail;
    }
    for (auto it = in.begin(); it != in.end(); ++it)
        retail -= it->contains("203") ? 1 : 0;
    QCOMPARE(retail, 0);
}

} // namespace

class TestMonthSummary : public QObject {
    Q_OBJECT
private slots:
    void randomHistory_data();
    void randomHistory();
    void reorganisationRebuilds();
};

void TestMonthSummary::randomHistory_data()
{
    QTest::addColumn<quint32>("seed");
    // Three fixed seeds give three reproducible histories.
    for (quint32 seed : {7u, 19u, 2026u})
        QTest::addRow("seed %u", seed) << seed;
}

void TestMonthSummary::randomHistory()
{
    QFETCH(quint32, seed);
    TestDb db;
    for (const QString &g : kGoods)
        TestDb::addGoods(g);
    // Only A and B get openings, so C and D start without any.
    AddOpening("A", 10, 80);
    AddOpening("B", 4, 12);
    Shop shop(seed);
    // Whole months, months cut at either end or both, one day, a range inside one month, and
    // ranges reaching before and after every document.
    const QList<QPair<QDate, QDate>> ranges{
        {QDate(2025, 12, 1), QDate(2026, 2, 28)}, {QDate(2025, 11, 15), QDate(2026, 3, 10)},
        {QDate(2026, 1, 1), QDate(2026, 1, 20)},  {QDate(2026, 1, 10), QDate(2026, 1, 31)},
        {QDate(2026, 2, 3), QDate(2026, 2, 3)},   {QDate(2026, 2, 5), QDate(2026, 2, 25)},
        {QDate(2025, 1, 1), QDate(2026, 12, 31)}, {QDate(2026, 3, 31), QDate(2027, 1, 31)}};
    // Four rounds of 25 steps, checked after each round, so a wrong update shows up partway
    // through the history.
    for (int round = 0; round < 4; ++round) {
        for (int i = 0; i < 25; ++i) {
            shop.step();
            // A failed QVERIFY inside step only returns from step, so the test stops here.
            if (QTest::currentTestFailed())
                return;
        }
        compareRows();
        for (const auto &r : ranges) {
            compareReports(r.first, r.second);
            if (QTest::currentTestFailed())
                return;
        }
    }
}

void TestMonthSummary::reorganisationRebuilds()
{
    TestDb db;
    TestDb::addGoods("A");
    // Lines written behind posting's back (as an older program left them): the reorganisation
    // makes the month rows from the lines again.
    AddCostDoc({1, "101", "2026-01-10 08:00:00", {{"A", 5, 30}}});
    AddCostDoc({2, "203", "2026-02-10 08:00:00", {{"A", 2, 20}}});
    // A month row of no lines, and one whose figures are not its lines'.
    TestDb::exec("insert into balm(spno, ym, djtype, cnt, sl, je, cbje) values('A', '2025-12', '101', 1, 9, 9, 0),"
                 " ('A', '2026-02', '203', 3, 7, 1, 4)");
    // After this call, balm must match the lines exactly: the December row is gone and the
    // February row is rebuilt.
    QCOMPARE(CbFun::ReorganiseStock(), 1);
    compareRows();
    compareReports(QDate(2026, 1, 1), QDate(2026, 2, 28));

    // Codes compare without case: a line of "a" belongs to A's month row and stock row, and
    // a second reorganisation finds nothing left to add.
    AddCostDoc({3, "203", "2026-02-12 08:00:00", {{"a", 1, 10}}});
    // The lowercase line is counted under A, so the reorganisation finds nothing to add.
    QCOMPARE(CbFun::ReorganiseStock(), 0);
    const QString rows = TestDb::dump({"balm", "bala"});
    // February 203 becomes count 2, sl 2 + 1 = 3 and je 20 + 10 = 30.
    QCOMPARE(TestDb::rows("select spno, ym, djtype, cnt, sl, je from balm order by ym"),
             TestDb::rows(
                 "select 'A', '2026-01', '101', 1, 5.0, 30.0 union all select 'A', '2026-02', '203', 2, 3.0, 30.0"));
    // A has no opening, so its stock is 5 − 2 − 1 = 2.
    QCOMPARE(DBFun::GetStock("A"), 2.0);
    // A further run returns 0 and leaves balm and bala exactly as the dump recorded them.
    QCOMPARE(CbFun::ReorganiseStock(), 0);
    QCOMPARE(TestDb::dump({"balm", "bala"}), rows);
}

QTEST_GUILESS_MAIN(TestMonthSummary)
#include "tst_MonthSummary.moc"
