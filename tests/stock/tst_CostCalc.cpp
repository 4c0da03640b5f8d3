/*
 * Exercises the cost calculation in CbFun against a TestDb database. Each test writes documents
 * with arrange, AddCostDoc and AddOpening and picks the method through the CBTYPE parameter; the
 * data rows name "0" average, "1" first in first out and "2" batch. It then runs
 * RunCostCalculation over a period and reads the results back by SQL: djd.cbje and djd.outsl for
 * each line, and goods cbsl, cbje, qcsl and qcje for each goods. Further tests cover how
 * NextCostPeriod and DeleteLastCostPeriod follow the kjq rows, that a failed run leaves the tables
 * as before, that a repeated month gives the same numbers, and how a second connection writing
 * during a run is handled.
 */
#include "CbFun.h"
#include "CostCalc.h"
#include "CostFixture.h"
#include "DBFun.h"
#include "Dialect.h"
#include "ShopLocation.h"
#include "Sql.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <QtTest>

using namespace CbFun;

namespace {
// March 2014 is the period most tests run. Its end is a date, and the recorded period runs to
// 23:59:59 of that day, as nextPeriod reads back from kjq.
const QDate kSdt(2014, 3, 1);
const QDate kEdt(2014, 3, 31);

// Builds a receipt-side line. inprice is always passed as a number, 0 when not given, whereas out
// and batch leave it as an empty QVariant.
CostLine in(const QString &spno, double sl, double je, double inprice = 0, double zkd = 0)
{
    CostLine l{spno, sl, je, inprice, QString(), zkd};
    return l;
}
// Builds a sale-side line whose amount and batch code are optional; the unit cost is left to the
// calculation. batch builds the same line but requires the code.
CostLine out(const QString &spno, double sl, double je = 0, const QString &pccode = QString())
{
    return CostLine{spno, sl, je, QVariant(), pccode, 0};
}
CostLine batch(const QString &spno, double sl, double je, const QString &pccode)
{
    return CostLine{spno, sl, je, QVariant(), pccode, 0};
}

// Goods A and B are registered in every test before any document, whether or not a document uses
// them.
void arrange(const QList<CostDoc> &docs)
{
    TestDb::addGoods(QStringLiteral("A"));
    TestDb::addGoods(QStringLiteral("B"));
    for (const CostDoc &d : docs)
        AddCostDoc(d);
}

// Every expectation is a statement with its one expected number.
void check(const QVariantMap &expect)
{
    // Each key is a SQL query whose first value is read as a number.
    for (auto it = expect.begin(); it != expect.end(); ++it) {
        const double got = TestDb::value(it.key()).toDouble();
        if (!qFuzzyCompare(1.0 + got, 1.0 + it.value().toDouble()))
            QFAIL(qPrintable(
                QStringLiteral("%1 gave %2, expected %3").arg(it.key()).arg(got).arg(it.value().toDouble())));
    }
}

// Takes a text snapshot of the three cost-bearing tables, compared whole to show that a failed run
// changed nothing.
QString dumpCosts()
{
    return TestDb::dump({QStringLiteral("djd"), QStringLiteral("goods"), QStringLiteral("kjq")});
}
} // namespace

class TestCostCalc : public QObject {
    Q_OBJECT
private slots:
    void methods_data();
    void methods();
    void monthBoundariesAndRollOver();
    void failureLeavesEverythingAsBefore_data();
    void failureLeavesEverythingAsBefore();
    void monthTwiceGivesSameResult_data();
    void monthTwiceGivesSameResult();
    void fifoWalkReportsHowFarItHasCome();
    void unknownMethodComputesNothingButRecords();
    void nextPeriod();
    void deleteLastPeriod();
    void reorganiseFillsPurchaseUnitCost();
    void tillWritesWhileAMonthIsComputed_data();
    void tillWritesWhileAMonthIsComputed();
    void codesMeetAsTheDatabaseComparesThem();
};

void TestCostCalc::methods_data()
{
    QTest::addColumn<QString>("cbtype");
    QTest::addColumn<QVariantMap>("opening"); // spno -> [qcsl, qcje]
    QTest::addColumn<QList<CostDoc>>("docs");
    QTest::addColumn<QVariantMap>("expect");
    const QVariantMap open10{{"A", QVariantList{10.0, 50.0}}};

    // The opening of 10 for 50 plus 10 for 70 is 20 for 120, so 4 sold cost 4 x 6 = 24. Goods
    // keeps 20 for 120, with the sale not subtracted.
    QTest::newRow("average: opening and a purchase")
        << "0" << open10
        << QList<CostDoc>{{1, "101", "2014-03-05 00:00:00", {in("A", 10, 70)}},
                          {2, "203", "2014-03-06 10:00:00", {out("A", 4, 40)}}}
        << QVariantMap{{"select cbje from djd where pid=2", 24.0},
                       {"select cbsl from goods where spno='A'", 20.0},
                       {"select cbje from goods where spno='A'", 120.0}};
    // With no opening and no purchase, the sale's cost reads 0; whether it is written as 0 or left
    // NULL, check reads it the same.
    QTest::newRow("average: nothing to cost from")
        << "0" << QVariantMap() << QList<CostDoc>{{2, "203", "2014-03-06 10:00:00", {out("A", 4, 40)}}}
        << QVariantMap{{"select cbje from djd where pid=2", 0.0}};
    // If the February stocktake of 5 at 0 were counted, 25 for 120 would give 4 x 4.80 = 19.20.
    // The expected 24 shows the stocktake is left out.
    QTest::newRow("average: stocktake before the month is not counted")
        << "0" << open10
        << QList<CostDoc>{{1, "302", "2014-02-10 00:00:00", {in("A", 5, 0)}},
                          {2, "101", "2014-03-05 00:00:00", {in("A", 10, 70)}},
                          {3, "203", "2014-03-06 10:00:00", {out("A", 4, 40)}}}
        << QVariantMap{{"select cbje from djd where pid=3", 24.0}};
    QTest::newRow("average: earlier sales leave the position at their cost")
        << "0" << open10
        << QList<CostDoc>{{1, "203", "2014-02-10 09:00:00", {out("A", 5, 50)}},
                          {2, "101", "2014-03-05 00:00:00", {in("A", 5, 40)}},
                          {3, "203", "2014-03-06 10:00:00", {out("A", 3, 30)}}}
        // before: 10/50 - 5/0 (no cost yet) = 5/50; + 5/40 = 10/90; 3 x 9.00
        << QVariantMap{{"select cbje from djd where pid=3", 27.0}};
    // 10/3 = 3.333..., so one unit costs 3.33.
    QTest::newRow("average: rounded to cents") << "0" << QVariantMap{{"A", QVariantList{3.0, 10.0}}}
                                               << QList<CostDoc>{{2, "203", "2014-03-06 10:00:00", {out("A", 1, 5)}}}
                                               << QVariantMap{{"select cbje from djd where pid=2", 3.33}};

    // Two purchases of 5, at 12 and at 14 per unit, with an inprice set on each line.
    const QList<CostDoc> fifoBuys{{1, "101", "2014-03-02 00:00:00", {in("A", 5, 60, 12)}},
                                  {2, "101", "2014-03-03 00:00:00", {in("A", 5, 70, 14)}}};
    // The 8 sold take 5 from the opening at 10 (50), then 3 from the first purchase at 12 (36),
    // for 86 in total. The first purchase has 3 used and the second none.
    QTest::newRow("fifo: opening layer then the first purchase")
        << "1" << QVariantMap{{"A", QVariantList{5.0, 50.0}}}
        << (fifoBuys + QList<CostDoc>{{3, "203", "2014-03-10 12:00:00", {out("A", 8, 100)}}})
        << QVariantMap{{"select cbje from djd where pid=3", 86.0},
                       {"select outsl from djd where pid=1", 3.0},
                       {"select outsl from djd where pid=2", 0.0},
                       {"select qcsl from goods where spno='A'", 0.0},
                       {"select qcje from goods where spno='A'", 0.0},
                       // end of month: 5/50 + 10/130 - 8/86
                       {"select cbsl from goods where spno='A'", 7.0},
                       {"select cbje from goods where spno='A'", 94.0}};
    QTest::newRow("fifo: two sales walk on along the layers")
        << "1" << QVariantMap{{"A", QVariantList{5.0, 50.0}}}
        << (fifoBuys + QList<CostDoc>{{3, "203", "2014-03-10 12:00:00", {out("A", 3, 30), out("A", 4, 40)}},
                                      {4, "203", "2014-03-11 12:00:00", {out("A", 3, 30)}}})
        << QVariantMap{{"select cbje from djd where pid=3 and xh=1", 30.0},
                       {"select cbje from djd where pid=3 and xh=2", 20.0 + 24.0},
                       {"select cbje from djd where pid=4", 36.0},
                       {"select outsl from djd where pid=1", 5.0},
                       {"select outsl from djd where pid=2", 0.0}};
    // The sale asks for 20 against 15 in the layers: its cost is 0, yet both purchases are marked
    // as used in full.
    QTest::newRow("fifo: a sale the month cannot cover")
        << "1" << QVariantMap{{"A", QVariantList{5.0, 50.0}}}
        << (fifoBuys + QList<CostDoc>{{3, "203", "2014-03-10 12:00:00", {out("A", 20, 100)}}})
        << QVariantMap{{"select cbje from djd where pid=3", 0.0},
                       {"select outsl from djd where pid=1", 5.0},
                       {"select outsl from djd where pid=2", 5.0}};
    // With no opening, the return of 2 is costed at the month's purchase price of 12, giving -24.
    QTest::newRow("fifo: a return at the month's purchase price")
        << "1" << QVariantMap()
        << QList<CostDoc>{{1, "101", "2014-03-02 00:00:00", {in("A", 5, 60, 12)}},
                          {3, "203", "2014-03-10 12:00:00", {out("A", -2, -30)}}}
        << QVariantMap{{"select cbje from djd where pid=3", -24.0}};
    // The unit cost 10/3 is rounded to 3.33 before multiplying, so 2 returned give -6.66, not the
    // -6.67 that rounding -20/3 would give.
    QTest::newRow("fifo: a return without purchases at the position's unit cost")
        << "1" << QVariantMap{{"A", QVariantList{3.0, 10.0}}}
        << QList<CostDoc>{{3, "203", "2014-03-10 12:00:00", {out("A", -2, -30)}}}
        << QVariantMap{{"select cbje from djd where pid=3", -6.66}};

    // A sale without a batch code gets cost 0, and a receipt line's cost is its own amount, 36.
    QTest::newRow("batch: no batch code, and a receipt line at its amount")
        << "2" << QVariantMap()
        << QList<CostDoc>{{1, "101", "2014-03-02 00:00:00", {in("A", 3, 36)}},
                          {3, "203", "2014-03-10 12:00:00", {out("A", 2, 30)}}}
        << QVariantMap{{"select cbje from djd where pid=3", 0.0}, {"select cbje from djd where pid=1", 36.0}};
    // Batch 101-0001 is 4 for 50, so 2 sold cost 25. Batch 302-0001 takes the stocktake's inprice
    // of 7.5, so 1 sold costs 7.5 and the later stocktake line of -1 costs -7.5. Batch 000-B comes
    // from the opening of 4 for 10 that methods adds, so 2 cost 5. February documents count here,
    // unlike the stocktake in the average row.
    QTest::newRow("batch: purchase, opening and stocktake batches")
        << "2" << QVariantMap()
        << QList<CostDoc>{{1, "101", "2014-02-02 00:00:00", {batch("A", 4, 50, "101-0001")}},
                          {2, "302", "2014-02-03 00:00:00", {CostLine{"B", 2, 0, 7.5, "302-0001", 0}}},
                          {3,
                           "203",
                           "2014-03-10 12:00:00",
                           {batch("A", 2, 30, "101-0001"), batch("B", 1, 9, "302-0001"), batch("B", 2, 9, "000-B")}},
                          {4, "302", "2014-03-11 00:00:00", {batch("B", -1, 0, "302-0001")}}}
        << QVariantMap{{"select cbje from djd where pid=3 and xh=1", 25.0},
                       {"select cbje from djd where pid=3 and xh=2", 7.5},
                       {"select cbje from djd where pid=3 and xh=3", 5.0},
                       {"select cbje from djd where pid=4", -7.5}};
}

void TestCostCalc::methods()
{
    QFETCH(QString, cbtype);
    QFETCH(QVariantMap, opening);
    QFETCH(QList<CostDoc>, docs);
    QFETCH(QVariantMap, expect);
    TestDb db;
    // Documents go in before the opening stock, and the method parameter is set last, just before
    // the run.
    arrange(docs);
    for (auto it = opening.begin(); it != opening.end(); ++it)
        AddOpening(it.key(), it.value().toList().at(0).toDouble(), it.value().toList().at(1).toDouble());
    // Batch rows also get an opening of 4 units of B for 10 in batch 000-B, which the last batch
    // row's third sale line draws on.
    if (cbtype == "2")
        AddOpening("B", 4, 10, "000-B");
    DBFun::SetParam("CBTYPE", cbtype);
    const CostRunResult r = RunCostCalculation(kSdt, kEdt);
    // On failure, the run's own message is printed.
    QVERIFY2(r.ok, qPrintable(r.message));
    check(expect);
}

// A sale at 00:00:00 of the first day and one at 23:59:59 of the last day belong to their
// month; December is followed by January of the next year.
void TestCostCalc::monthBoundariesAndRollOver()
{
    TestDb db;
    // December has a purchase of 10 for 100 and sales in its first and last seconds. January
    // starts with a purchase of 3 for 39 and a sale at 00:00:00.
    arrange({{1, "101", "2014-12-01 00:00:00", {in("A", 10, 100, 10)}},
             {2, "203", "2014-12-01 00:00:00", {out("A", 1, 20)}},
             {3, "203", "2014-12-31 23:59:59", {out("A", 2, 40)}},
             {4, "101", "2015-01-01 00:00:00", {in("A", 3, 39, 13)}},
             {5, "203", "2015-01-01 00:00:00", {out("A", 1, 20)}}});
    DBFun::SetParam("CBTYPE", "0");
    // With no month recorded yet, the first period offered is December 2014, the month of the
    // earliest document.
    CostPeriod p = NextCostPeriod();
    QCOMPARE(p.sdt, QDate(2014, 12, 1));
    QCOMPARE(p.edt, QDate(2014, 12, 31));
    QVERIFY(RunCostCalculation(p.sdt, p.edt).ok);
    // Averaged over December, 10 for 100 gives 10 per unit, so 1 sold costs 10 and 2 cost 20. The
    // January sale gets no cost yet.
    check({{"select cbje from djd where pid=2", 10.0}, {"select cbje from djd where pid=3", 20.0}});
    QCOMPARE(TestDb::value("select count(*) from djd where pid=5 and cbje is not null").toInt(), 0);

    p = NextCostPeriod();
    QCOMPARE(p.sdt, QDate(2015, 1, 1));
    QCOMPARE(p.edt, QDate(2015, 1, 31));
    QVERIFY(RunCostCalculation(p.sdt, p.edt).ok);
    // January: 10/100 - 3/30 = 7/70, + 3/39 = 10/109
    check({{"select cbje from djd where pid=5", 10.9}, {"select cbje from djd where pid=3", 20.0}});
    // xyear*100+xmonth packs the newest recorded month into one number, 2015*100+1.
    QCOMPARE(TestDb::value("select xyear*100+xmonth from kjq order by pid desc limit 1").toInt(), 201501);

    // The same month by first in, first out: the last day's sale is consumed in December.
    DBFun::SetParam("CBTYPE", "1");
    // Clearing kjq makes December the month to compute again, this time by first in, first out.
    TestDb::exec("delete from kjq");
    QVERIFY(RunCostCalculation(QDate(2014, 12, 1), QDate(2014, 12, 31)).ok);
    // The 1 sold on the 1st and the 2 sold on the 31st take 3 of the purchase at 10 each, so the
    // later sale costs 20.
    check({{"select cbje from djd where pid=3", 20.0}, {"select outsl from djd where pid=1", 3.0}});
}

void TestCostCalc::failureLeavesEverythingAsBefore_data()
{
    QTest::addColumn<QString>("cbtype");
    // One row per method; monthTwiceGivesSameResult reuses these rows.
    QTest::newRow("average") << "0";
    QTest::newRow("fifo") << "1";
    QTest::newRow("batch") << "2";
}

void TestCostCalc::failureLeavesEverythingAsBefore()
{
    QFETCH(QString, cbtype);
    TestDb db;
    // The lines carry batch 101-1 so the batch method has something to cost. batch() leaves
    // inprice empty, so the purchase's inprice is set to 10 next.
    arrange({{1, "101", "2014-03-02 00:00:00", {batch("A", 10, 100, "101-1")}},
             {2, "203", "2014-03-03 10:00:00", {batch("A", 1, 20, "101-1")}},
             {3, "203", "2014-03-04 10:00:00", {batch("A", 2, 40, "101-1")}}});
    TestDb::exec("update djd set inprice=10 where pid=1");
    AddOpening("A", 5, 40);
    // Every cost column gets a non-zero value, so any clearing or writing by the run that was not
    // undone would show in the dump.
    TestDb::exec("update djd set cbje=1.5, outsl=0.5");
    TestDb::exec("update goods set cbsl=7, cbje=8, qcsl=9, qcje=10");
    DBFun::SetParam("CBTYPE", cbtype);
    // The disk fills up when the second sale's cost is written.
    TestDb::failWhen("full", "before update of cbje on djd", "database or disk is full", "new.pid=3 and new.cbje>2");
    const QString before = dumpCosts();
    const CostRunResult r = RunCostCalculation(kSdt, kEdt);
    QVERIFY(!r.ok);
    // The database's error text is wrapped in the program's failure message.
    QCOMPARE(r.message, QStringLiteral("计算成本失败(database or disk is full)"));
    QCOMPARE(dumpCosts(), before);
    QCOMPARE(NextCostPeriod().sdt, kSdt); // offered again
}

void TestCostCalc::monthTwiceGivesSameResult_data()
{
    failureLeavesEverythingAsBefore_data();
}

void TestCostCalc::monthTwiceGivesSameResult()
{
    QFETCH(QString, cbtype);
    TestDb db;
    // The setup has an opening, purchases in February and March, a sale line whose batch code
    // "101-x" names no batch, and a return of B, so each method meets more than one case.
    arrange({{1, "101", "2014-02-02 00:00:00", {in("A", 4, 40, 10), in("B", 2, 30, 15)}},
             {2, "101", "2014-03-02 00:00:00", {in("A", 10, 110, 11), in("B", 5, 80, 16)}},
             {3, "203", "2014-03-03 10:00:00", {out("A", 6, 90, "101-x"), out("B", 1, 20)}},
             {4, "203", "2014-03-04 10:00:00", {out("A", 5, 75), out("B", -1, -20)}}});
    AddOpening("A", 2, 18);
    DBFun::SetParam("CBTYPE", cbtype);
    QVERIFY(RunCostCalculation(kSdt, kEdt).ok);
    const QString first = TestDb::dump({"djd", "goods"});
    // Deleting the month and running it again gives the same djd and goods contents and a single
    // kjq row. The second run does not build on the first run's results.
    QVERIFY(CbFun::DeleteLastCostPeriod());
    QVERIFY(RunCostCalculation(kSdt, kEdt).ok);
    QCOMPARE(TestDb::dump({"djd", "goods"}), first);
    QCOMPARE(TestDb::value("select count(*) from kjq").toInt(), 1);
}

void TestCostCalc::fifoWalkReportsHowFarItHasCome()
{
    TestDb db;
    QList<CostLine> sales;
    // 6,000 one-unit sales sit on one document and are costed against one purchase of 6,000 at 10.
    for (int i = 0; i < 6000; ++i)
        sales << out("A", 1, 10);
    arrange({{1, "101", "2014-03-01 09:00:00", {in("A", 6000, 60000, 10)}}, {2, "203", "2014-03-02 10:00:00", sales}});
    DBFun::SetParam("CBTYPE", "1");
    QCOMPARE(CostMethodName(), QStringLiteral("先进先出法"));
    QList<int> seen;
    int max = 0;
    // The callback receives the steps done and the total. seen keeps every done value, and max
    // keeps the last total.
    QVERIFY(RunCostCalculation(kSdt, kEdt, [&](int done, int total) {
                seen << done;
                max = total;
            }).ok);
    // Besides the six steps, the walk over 6,000 sale lines reports between its step's ends.
    QVERIFY(std::is_sorted(seen.begin(), seen.end()));
    QCOMPARE(seen.last(), max);
    // For example, a total of 600 gives a step of 100, and a report of 350 could only come from
    // inside a step.
    const int step = max / 6;
    QVERIFY(std::any_of(seen.begin(), seen.end(), [&](int v) { return v % step != 0; }));
    // 6,000 units at 10 each.
    QCOMPARE(TestDb::value("select sum(cbje) from djd where pid=2").toDouble(), 60000.0);
}

void TestCostCalc::unknownMethodComputesNothingButRecords()
{
    TestDb db;
    arrange({{2, "203", "2014-03-06 10:00:00", {out("A", 4, 40)}}});
    // An unknown code and an empty one are treated alike: no method name and no cost written, yet
    // the month is recorded as calculated.
    for (const QString &t : {QStringLiteral("9"), QString()}) {
        // The kjq rows are cleared so each pass runs March afresh.
        TestDb::exec("delete from kjq");
        DBFun::SetParam("CBTYPE", t);
        QVERIFY(CostMethodName().isEmpty());
        QVERIFY(RunCostCalculation(kSdt, kEdt).ok);
        QVERIFY(TestDb::value("select cbje from djd where pid=2").isNull());
        QCOMPARE(TestDb::value("select cbflag from kjq").toString(), QStringLiteral("已计算"));
    }
    TestDb::exec("delete from params where pcode='CBTYPE'");
    QVERIFY(CostMethodName().isEmpty());
    DBFun::SetParam("CBTYPE", "1"); // no row: stays missing
    QVERIFY(CostMethodName().isEmpty());
}

void TestCostCalc::nextPeriod()
{
    TestDb db;
    // A date passed in with nothing recorded gives the month that holds it. 2020 is a leap year,
    // so February ends on the 29th.
    QCOMPARE(NextCostPeriod(QDate(2020, 2, 10)).sdt, QDate(2020, 2, 1));
    QCOMPARE(NextCostPeriod(QDate(2020, 2, 10)).edt, QDate(2020, 2, 29));
    // The documents fall only in March and May.
    arrange({{7, "101", "2014-03-17 15:30:00", {in("A", 1, 1)}}, {8, "101", "2014-05-01 00:00:00", {in("A", 1, 1)}}});
    CostPeriod p = NextCostPeriod();
    QCOMPARE(p.sdt, QDate(2014, 3, 1));
    QCOMPARE(p.edt, QDate(2014, 3, 31));
    QVERIFY(RunCostCalculation(p.sdt, p.edt).ok);
    QCOMPARE(TestDb::rows("select sdate, edate, xyear, xmonth from kjq", ",", "|"),
             QStringLiteral("2014-03-01 00:00:00|2014-03-31 23:59:59|2014|3"));
    // After March is recorded, April is offered although it has no documents: the next month
    // follows the last recorded one.
    p = NextCostPeriod();
    QCOMPARE(p.sdt, QDate(2014, 4, 1));
    QCOMPARE(p.edt, QDate(2014, 4, 30));
    QCOMPARE(CostQuestion(p), QStringLiteral("要计算2014-04-01至2014-04-30的成本吗？"));
    // A month not ended yet (its last day included) is named first.
    for (const QDate &today : {QDate(2014, 4, 30), QDate(2014, 4, 2)})
        QCOMPARE(
            CostQuestion(p, today),
            QStringLiteral("2014-04 尚未结束，之后的单据不会计入本月成本。要计算2014-04-01至2014-04-30的成本吗？"));
    // From May 1, April has ended, so the question comes without the warning.
    QCOMPARE(CostQuestion(p, QDate(2014, 5, 1)), QStringLiteral("要计算2014-04-01至2014-04-30的成本吗？"));
    TestDb::exec("insert into kjq(xyear, xmonth, sdate, edate, cbflag) values(2014, 12, '2014-12-01 00:00:00',"
                 " '2014-12-31 23:59:59', '已计算')");
    // With December 2014 recorded after March, January 2015 is offered: the latest month decides,
    // and December rolls over into the next year.
    p = NextCostPeriod();
    QCOMPARE(p.sdt, QDate(2015, 1, 1));
    QCOMPARE(p.edt, QDate(2015, 1, 31));
}

void TestCostCalc::deleteLastPeriod()
{
    TestDb db;
    QVERIFY(!DeleteLastCostPeriod()); // an empty list: nothing happens
    arrange({{1, "203", "2014-03-06 10:00:00", {out("A", 4, 40)}}});
    // March and then April are recorded. April has no documents, but its run still succeeds.
    QVERIFY(RunCostCalculation(kSdt, kEdt).ok);
    QVERIFY(RunCostCalculation(QDate(2014, 4, 1), QDate(2014, 4, 30)).ok);
    // Only the latest month, April, is removed. March stays, and April is offered again.
    QVERIFY(DeleteLastCostPeriod());
    QCOMPARE(TestDb::value("select count(*) from kjq").toInt(), 1);
    QCOMPARE(NextCostPeriod().sdt, QDate(2014, 4, 1));
}

void TestCostCalc::reorganiseFillsPurchaseUnitCost()
{
    TestDb db;
    TestDb::addGoods("A");
    // The third value of each line fills the empty inprice of a purchase, so pid 1 gets 2.5.
    TestDb::addDocument(1, "101", {{"A", 4, 2.5}});
    TestDb::addDocument(2, "302", {{"A", 1, 3}});
    TestDb::addDocument(3, "101", {{"A", 1, 9}});
    // A purchase whose inprice is already set keeps it: 8, not its line's 9.
    TestDb::exec("update djd set inprice=8 where pid=3");
    CbFun::ReorganiseStock();
    QCOMPARE(TestDb::value("select inprice from djd where pid=1").toDouble(), 2.5);
    QVERIFY(TestDb::value("select inprice from djd where pid=2").isNull()); // stocktakes are not purchases
    QCOMPARE(TestDb::value("select inprice from djd where pid=3").toDouble(), 8.0);
}

void TestCostCalc::tillWritesWhileAMonthIsComputed_data()
{
    QTest::addColumn<QString>("cbtype");
    QTest::addColumn<bool>("change"); // a line of the month changed, else a sale of the month added
    // Six rows: each method once with an added sale and once with a changed line.
    for (const char *m : {"0", "1", "2"}) {
        QTest::addRow("method %s, a sale of the month saved meanwhile", m) << m << false;
        QTest::addRow("method %s, a line of the month changed meanwhile", m) << m << true;
    }
}

// Another till writes while the month is computed: it waits for no lock (on a server not for
// the goods rows the run writes either). A sale added meanwhile comes after the calculation
// and keeps no cost, as a sale saved a moment after it; a line changed meanwhile makes the run
// compute the month again. Either way the costs are those of a run with nothing happening.
void TestCostCalc::tillWritesWhileAMonthIsComputed()
{
    QFETCH(QString, cbtype);
    QFETCH(bool, change);
    TestDb db;
    arrange({{1, "101", "2014-02-02 00:00:00", {in("A", 4, 40, 10), in("B", 2, 30, 15)}},
             {2, "101", "2014-03-02 00:00:00", {in("A", 10, 110, 11), in("B", 5, 80, 16)}},
             {3, "203", "2014-03-03 10:00:00", {out("A", 6, 90, "101-x"), out("B", 1, 20)}},
             {4, "203", "2014-03-04 10:00:00", {out("A", 5, 75), out("B", -1, -20)}}});
    AddOpening("A", 2, 18);
    DBFun::SetParam("CBTYPE", cbtype);
    const bool server = TestDb::onServer();
    int computations = 0;
    QString tillError;
    {
        // On a server, the second connection comes from the same shop location; on a file, it is a
        // second SQLite connection to the same file.
        QSqlDatabase other = server ? ShopLocation::Parse(db.dbPath()).addConnection("till2")
                                    : QSqlDatabase::addDatabase("QSQLITE", "till2");
        if (!server) {
            other.setDatabaseName(db.dbPath());
            // A busy timeout of 0 makes the till's statements fail at once on a lock instead of
            // waiting, so any lock held by the run surfaces as tillError.
            other.setConnectOptions("QSQLITE_BUSY_TIMEOUT=0");
        }
        QVERIFY(other.open());
        QSqlQuery q(other);
        if (server)
            QVERIFY(q.exec("set lock_timeout = '200ms'"));
        // done == 0 marks the start of a computation, and computations counts those starts.
        const CostRunResult r = RunCostCalculation(kSdt, kEdt, [&](int done, int) {
            if (done != 0 || ++computations > 1)
                return; // the start of a computation, the first one only
            // A change rewrites March's purchase of A from 10 for 110 to 12 for 132, at the same
            // unit price of 11. Otherwise, a sale of 1 A dated 2014-03-20 is added as doc 50.
            const QStringList writes =
                change ? QStringList{"update djd set sl=12, je=132, inprice=11 where pid=2 and xh=1"}
                       : QStringList{"insert into djm(pid, djtype, djno, djdate, psn_dj, hjje)"
                                     " values(50, '203', '50', '2014-03-20 10:00:00', 'admin', 20)",
                                     "insert into djd(pid, xh, spno, sl, price, je) values(50, 1, 'A', 1, 20, 20)"};
            if (!q.exec(Dialect::beginWrite(other)))
                tillError = q.lastError().text();
            // Each round of writes also updates a goods row of A and then commits. After the first
            // error, the remaining writes are skipped.
            for (const QString &w : writes + QStringList{"update goods set lsprice=12 where spno='A'", "commit"})
                if (tillError.isEmpty() && !q.exec(w))
                    tillError = q.lastError().text();
        });
        // A failed write leaves the transaction open, so it is rolled back before the connection
        // closes.
        if (!tillError.isEmpty())
            q.exec("rollback");
        // The query and the connection are released inside the block, so no handle to "till2"
        // remains when removeDatabase is called.
        q.finish();
        other.close();
        QVERIFY2(tillError.isEmpty(), qPrintable(tillError));
        QVERIFY2(r.ok, qPrintable(r.message));
    }
    QSqlDatabase::removeDatabase("till2");
    // A changed line makes the run compute the month a second time; an added sale does not.
    QCOMPARE(computations, change ? 2 : 1);
    // pid<50 leaves out the till's own sale, so both snapshots cover the same lines.
    const QString costs = "select pid, xh, cbje, outsl from djd where pid<50 order by pid, xh";
    const QString positions = "select spno, cbsl, cbje, qcsl, qcje from goods order by spno";
    const QString got = TestDb::rows(costs) + "|" + TestDb::rows(positions);
    if (!change) {
        // The sale added meanwhile has no cost, and it is removed before the reference run, which
        // would otherwise count it.
        QVERIFY(TestDb::value("select cbje from djd where pid=50").isNull());
        TestDb::exec("delete from djd where pid=50");
        TestDb::exec("delete from djm where pid=50");
    }
    // A fresh run over the same documents, with nothing writing alongside it, gives the numbers
    // that the concurrent run must match.
    QVERIFY(DeleteLastCostPeriod());
    QVERIFY(RunCostCalculation(kSdt, kEdt).ok);
    QCOMPARE(got, TestDb::rows(costs) + "|" + TestDb::rows(positions));
    QCOMPARE(TestDb::value("select count(*) from kjq").toInt(), 1);
}

// First in first out takes a sale's goods as the database compares codes: on a server the
// case of every letter folds (citext), 'ä' and full-width 'ｘ' included; a file folds ASCII only.
void TestCostCalc::codesMeetAsTheDatabaseComparesThem()
{
    TestDb db;
    // The goods code has a capital A-umlaut and a full-width X; the sale names the goods with the
    // small forms of both letters.
    TestDb::addGoods(QStringLiteral("ÄＸ"));
    AddCostDoc({1, "101", "2014-03-02 00:00:00", {in(QStringLiteral("ÄＸ"), 10, 50, 5)}});
    AddCostDoc({2, "203", "2014-03-03 10:00:00", {out(QStringLiteral("äｘ"), 2, 30)}});
    DBFun::SetParam("CBTYPE", "1");
    QVERIFY(RunCostCalculation(kSdt, kEdt).ok);
    // same tells whether the database itself matches the sale's code to the goods row.
    const bool same =
        TestDb::value("select count(*) from goods where spno=:s", {{":s", QStringLiteral("äｘ")}}).toInt() == 1;
    QCOMPARE(same, TestDb::onServer());
    // If the codes meet, 2 units are taken from the purchase at 5 for a cost of 10. Otherwise the
    // sale finds no layer, costs 0, and uses nothing of the purchase.
    QCOMPARE(TestDb::value("select cbje from djd where pid=2").toDouble(), same ? 10.0 : 0.0);
    QCOMPARE(TestDb::value("select outsl from djd where pid=1").toDouble(), same ? 2.0 : 0.0);
}

QTEST_GUILESS_MAIN(TestCostCalc)
#include "tst_CostCalc.moc"
