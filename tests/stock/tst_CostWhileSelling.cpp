// A month's costs computed while tills sell: the cost run takes no write lock while it
// computes, so a till's save never waits for it longer than a save waits for another till;
// what it writes is what a run with nothing selling writes.

#include "CbFun.h"
#include "CostCalc.h"
#include "DBFun.h"
#include "RetailShop.h"
#include "Sql.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

class TestCostWhileSelling : public QObject {
    Q_OBJECT
private slots:
    void costRunWhileTillsSell_data();
    void costRunWhileTillsSell();
    void reorganiseWhileTillsSell();
};

namespace {

const QDate kSdt(2014, 3, 1), kEdt(2014, 3, 31);

// A busy month: 1,000 documents of 20 lines (every tenth a purchase), all four goods of the
// shop, and their opening stock.
// A till killed while saving may have sent its commit already: a server finishes it after the
// process is gone. The shop is still only once the server has closed the till's session.
void waitUntilTillSessionEnds()
{
    if (!TestDb::onServer())
        return;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 10000 &&
           TestDb::value(QStringLiteral("select count(*) from pg_stat_activity where datname=current_database()"
                                        " and pid<>pg_backend_pid()"))
                   .toInt() > 0)
        QTest::qWait(20);
}

void addBusyMonth()
{
    const QString numbers = QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<%1) ");
    TestDb::exec(numbers.arg(1000) +
                 QStringLiteral("insert into djm(pid, djtype, djno, djdate, psn_dj, hjje)"
                                " select i, case when i%10=1 then '101' else '203' end, 'B'||cast(i as text),"
                                " null, 'admin', 0 from n"));
    TestDb::exec(QStringLiteral("update djm set djdate=:d"),
                 {{QStringLiteral(":d"), QStringLiteral("2014-03-15 10:00:00")}});
    TestDb::exec(numbers.arg(20000) +
                 QStringLiteral("insert into djd(pid, xh, spno, sl, price, je, inprice)"
                                " select (i-1)/20+1, (i-1)%20+1, case i%4 when 0 then 'G1' when 1 then 'G2'"
                                " when 2 then 'G3' else '69' end,"
                                " case when ((i-1)/20)%10=0 then 30 else 1 end, 2+i%7,"
                                " (case when ((i-1)/20)%10=0 then 30 else 1 end)*(2+i%7), 2+i%7 from n"));
    for (const char *spno : {"G1", "G2", "G3", "69"})
        TestDb::exec(QStringLiteral("insert into bala(spno, qcsl, qcje) values(:sp, 100, 350)"),
                     {{QStringLiteral(":sp"), QString::fromLatin1(spno)}});
}

QString monthCosts()
{
    return TestDb::rows(QStringLiteral("select d.pid, d.xh, d.cbje, d.outsl from djd d where d.pid<=1000"
                                       " order by d.pid, d.xh")) +
           QLatin1Char('|') +
           TestDb::rows(QStringLiteral("select spno, cbsl, cbje, qcsl, qcje from goods order by spno"));
}

} // namespace

void TestCostWhileSelling::costRunWhileTillsSell_data()
{
    QTest::addColumn<QString>("cbtype");
    QTest::newRow("weighted average") << "0";
    QTest::newRow("first in first out") << "1";
}

void TestCostWhileSelling::costRunWhileTillsSell()
{
    QFETCH(QString, cbtype);
    RetailShop shop;
    addBusyMonth();
    DBFun::SetParam(QStringLiteral("CBTYPE"), cbtype);
    QVERIFY(CbFun::RunCostCalculation(kSdt, kEdt).ok);
    const QString quiet = monthCosts();
    QVERIFY(CbFun::DeleteLastCostPeriod());

    // A till sells while the month is computed; the computation stands still for longer than
    // a save waits for a lock (5 s) while the till goes on selling.
    QProcess till;
    till.start(QStringLiteral(JXC_ADMIN), {"sell-test", shop.testDb.dbPath(), "--count", "100000", "--seed", "3"});
    QVERIFY(till.waitForStarted());
    QVERIFY(till.waitForReadyRead(60000)); // selling
    QByteArray out;
    qsizetype soldMeanwhile = 0;
    const CbFun::CostRunResult r = CbFun::RunCostCalculation(kSdt, kEdt, [&](int done, int) {
        if (done != 0 || soldMeanwhile > 0)
            return;
        out += till.readAllStandardOutput();
        const qsizetype before = out.count("saved ");
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 6000 && till.state() == QProcess::Running)
            till.waitForReadyRead(200);
        out += till.readAllStandardOutput();
        soldMeanwhile = out.count("saved ") - before;
    });
    // The till sold on while the month was computed and still sells: a failed save ends it.
    QVERIFY(till.state() == QProcess::Running);
    till.waitForReadyRead(5000);
    QVERIFY2(till.state() == QProcess::Running, till.readAllStandardError().constData());
    till.kill();
    till.waitForFinished(30000);
    QVERIFY2(soldMeanwhile > 10, qPrintable(QString::number(soldMeanwhile)));
    QVERIFY2(r.ok, qPrintable(r.message));
    // The sales of today are not the month's: its costs are those of a run with nothing selling.
    QCOMPARE(monthCosts(), quiet);
    QCOMPARE(TestDb::value(QStringLiteral("select count(*) from kjq")).toInt(), 1);
    qInfo("%lld sales while the month was computed", static_cast<long long>(soldMeanwhile));
}

// The stock reorganisation sums the documents without the write lock: a till sells on, and
// the sales saved while the documents were summed are in the stock it writes.
void TestCostWhileSelling::reorganiseWhileTillsSell()
{
    RetailShop shop;
    addBusyMonth();
    QProcess till;
    till.start(QStringLiteral(JXC_ADMIN), {"sell-test", shop.testDb.dbPath(), "--count", "100000", "--seed", "5"});
    QVERIFY(till.waitForStarted());
    QVERIFY(till.waitForReadyRead(60000)); // selling
    for (int i = 0; i < 5; ++i)
        CbFun::ReorganiseStock();
    till.waitForReadyRead(5000);
    QVERIFY2(till.state() == QProcess::Running, till.readAllStandardError().constData());
    till.kill();
    till.waitForFinished(30000);
    waitUntilTillSessionEnds();
    // What it wrote is what summing the documents with nothing selling gives.
    const QString stock = TestDb::rows(QStringLiteral("select * from bala order by spno"));
    CbFun::ReorganiseStock();
    QCOMPARE(TestDb::rows(QStringLiteral("select * from bala order by spno")), stock);
    QVERIFY(TestDb::value(QStringLiteral("select count(*) from djm where pid>1000")).toInt() > 0);
}

QTEST_GUILESS_MAIN(TestCostWhileSelling)
#include "tst_CostWhileSelling.moc"
