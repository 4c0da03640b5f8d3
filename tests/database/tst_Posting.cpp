#include "CbFun.h"
#include "DBFun.h"
#include "OtherTill.h"
#include "Sql.h"
#include "TestDb.h"

#include <QDate>
#include <QSqlRecord>
#include <QtTest>

using namespace DBFun;

namespace {
double col(const QString &spno, const QString &column)
{
    return TestDb::value(QStringLiteral("select coalesce(%1,0) from bala where spno=:s").arg(column), {{":s", spno}})
        .toDouble();
}

// Everything the stock engine may touch, as text, to prove that a failure changed nothing.
QString snapshot()
{
    return TestDb::dump({"djm", "djd", "djm2", "djd2", "bala", "djparams"});
}

// Stock balances with empty columns read as 0, as every computation reads them.
QString balances()
{
    QString s;
    SqlQuery q(QStringLiteral(
        "select spno, coalesce(qcsl,0), coalesce(qcje,0), coalesce(grsl,0), coalesce(fgsl,0),"
        " coalesce(pdsl,0), coalesce(xssl,0), coalesce(fxsl,0), coalesce(lssl,0) from bala order by spno"));
    q.exec();
    while (q.next())
        for (int i = 0; i < 9; ++i)
            s += q.value(i).toString() + (i == 8 ? '\n' : '|');
    return s;
}

void post(qint64 pid, PostDirection d)
{
    Transaction t;
    PostDocument(pid, d);
    t.commit();
}
} // namespace

class TestPosting : public QObject {
    Q_OBJECT
private slots:
    void postAddsAndSubtracts_data();
    void postAddsAndSubtracts();
    void postCreatesBalanceRow();
    void postWithoutLinesOrColumn();
    void voidMovesDocumentWhole();
    void firstStockRowFromTwoTills();
    void voidThatFailsLeavesDocumentLive();
    void reverseReceipt();
    void reverseWithPrefixAndTwice();
    void reverseThatFailsChangesNothing();
    void documentNumberUniquePerType();
    void postingNeedsCallersTransaction();
    void newStockRowsStartAtZero();
    void recountRestoresBalances();
    void stockAndGoodsValues();
    void heldDocuments();
};

void TestPosting::postAddsAndSubtracts_data()
{
    QTest::addColumn<QString>("djtype");
    QTest::addColumn<QString>("column");
    QTest::newRow("purchase") << "101"
                              << "grsl";
    QTest::newRow("purchase-side 102") << "102"
                                       << "fgsl";
    QTest::newRow("sales 201") << "201"
                               << "xssl";
    QTest::newRow("sales 202") << "202"
                               << "fxsl";
    QTest::newRow("retail") << "203"
                            << "lssl";
    QTest::newRow("stocktake") << "302"
                               << "pdsl";
}

void TestPosting::postAddsAndSubtracts()
{
    QFETCH(QString, djtype);
    QFETCH(QString, column);
    TestDb db;
    TestDb::addGoods("A");
    TestDb::addDocument(1, djtype, {{"A", 3, 1}, {"A", 4, 1}});
    post(1, PostDirection::Add);
    QCOMPARE(col("A", column), 7.0);
    const bool inbound = djtype == "101" || djtype == "102" || djtype == "302";
    QCOMPARE(GetStock("A"), inbound ? 7.0 : -7.0);
    post(1, PostDirection::Subtract);
    QCOMPARE(col("A", column), 0.0);
    QCOMPARE(GetStock("A"), 0.0);
}

void TestPosting::postCreatesBalanceRow()
{
    TestDb db;
    TestDb::addGoods("A");
    TestDb::addGoods("B");
    TestDb::exec("insert into bala(spno, qcsl, qcje, grsl) values('B', 5, 50, null)");
    TestDb::addDocument(1, "101", {{"A", 2.5, 1}, {"B", 1, 1}});
    post(1, PostDirection::Add);
    QCOMPARE(TestDb::value("select count(*) from bala").toInt(), 2);
    QCOMPARE(GetStock("A"), 2.5);
    QCOMPARE(GetStock("B"), 6.0);
    QCOMPARE(col("B", "qcje"), 50.0);
    // A return line on a retail sale raises stock.
    TestDb::addDocument(2, "203", {{"A", -1, 3}});
    post(2, PostDirection::Add);
    QCOMPARE(GetStock("A"), 3.5);
}

void TestPosting::postWithoutLinesOrColumn()
{
    TestDb db;
    TestDb::addGoods("A");
    TestDb::addDocument(1, "101", {});
    post(1, PostDirection::Add); // nothing to post
    QCOMPARE(TestDb::value("select count(*) from bala").toInt(), 0);

    TestDb::addDocument(2, "301", {{"A", 1, 1}});
    const QString before = snapshot();
    {
        Transaction t;
        QVERIFY_THROWS_EXCEPTION(DbError, PostDocument(2, PostDirection::Add));
    }
    QCOMPARE(snapshot(), before);
}

void TestPosting::voidMovesDocumentWhole()
{
    TestDb db;
    TestDb::addGoods("A");
    TestDb::addDocument(1, "101", {{"A", 10, 3}}, "000001");
    TestDb::exec("update djm set mm='备注', sellerno='S1', saleid='till-1' where pid=1");
    post(1, PostDirection::Add);
    QCOMPARE(GetStock("A"), 10.0);

    // The voided tables have exactly the live tables' columns, so every cell moves.
    for (const char *t : {"djm", "djd"}) {
        const QSqlRecord live = TdmMain::db().record(QLatin1String(t));
        const QSqlRecord voided = TdmMain::db().record(QLatin1String(t) + QLatin1Char('2'));
        QStringList a, b;
        for (int i = 0; i < live.count(); ++i)
            a << live.fieldName(i);
        for (int i = 0; i < voided.count(); ++i)
            b << voided.fieldName(i);
        QCOMPARE(b, a);
    }
    QVERIFY(VoidDocument(1));
    QCOMPARE(GetStock("A"), 0.0);
    QCOMPARE(TestDb::value("select count(*) from djm").toInt(), 0);
    QCOMPARE(TestDb::value("select count(*) from djd").toInt(), 0);
    QCOMPARE(TestDb::rows("select djno, mm, sellerno, hjje, saleid from djm2 where pid=1", ",", "|"),
             QStringLiteral("000001|备注|S1|30|till-1"));
    QCOMPARE(TestDb::rows("select spno, sl, je from djd2 where pid=1 and xh=1", ",", "|"), QStringLiteral("A|10|30"));
    QCOMPARE(NextPid(), qint64(2)); // the voided id is never given again

    QString why;
    QVERIFY(!VoidDocument(1, &why)); // already voided
    QVERIFY(!why.isEmpty());
}

// A new goods bought and sold at the same moment: both tills give it its stock row, and
// neither fails on the other's.
void TestPosting::firstStockRowFromTwoTills()
{
    TestDb db;
    TestDb::addGoods("NEW");
    TestDb::addDocument(1, "203", {{"NEW", 2, 5}});
    // The other till's purchase of the goods has made its stock row and not yet committed.
    OtherTill purchase(db.dbPath(), {{QStringLiteral("insert into bala(spno, grsl) values('NEW', 10)")}});
    QCOMPARE(purchase.ready(), QString());
    try {
        post(1, PostDirection::Add); // the sale, at the same moment
    } catch (const DbError &e) {
        QFAIL(qPrintable(e.message()));
    }
    QCOMPARE(purchase.finish(), QString());
    QCOMPARE(col("NEW", "grsl"), 10.0);
    QCOMPARE(col("NEW", "lssl"), 2.0);
    QCOMPARE(TestDb::value("select count(*) from bala").toInt(), 1);
}

void TestPosting::voidThatFailsLeavesDocumentLive()
{
    TestDb db;
    TestDb::addGoods("A");
    TestDb::addDocument(1, "101", {{"A", 10, 3}});
    post(1, PostDirection::Add);
    TestDb::failWhen("no_void", "before insert on djd2", "disk full");
    const QString before = snapshot();
    QString why;
    QVERIFY(!VoidDocument(1, &why));
    QCOMPARE(why, QStringLiteral("disk full"));
    QCOMPARE(snapshot(), before);
    QCOMPARE(GetStock("A"), 10.0);
}

void TestPosting::reverseReceipt()
{
    TestDb db;
    TestDb::addGoods("A");
    TestDb::addDocument(1, "101", {{"A", 10, 3}}, "000001");
    TestDb::exec("update djm set sellerno='S1', mm='进货', skje=null where pid=1");
    TestDb::exec("update djparams set maxno=1 where djtype='101'");
    post(1, PostDirection::Add);

    qint64 pid = 0;
    QVERIFY(ReverseDocument(1, nullptr, &pid));
    QCOMPARE(pid, qint64(2));

    QCOMPARE(
        TestDb::rows(QStringLiteral("select djtype, djno, djdate, hjje, skje, sellerno, mm, psn_dj from djm"
                                    " where pid=%1")
                         .arg(pid),
                     ",", "|"),
        QStringLiteral("101|000002|%1|-30|0|S1|进货|admin").arg(QDate::currentDate().toString("yyyy-MM-dd 00:00:00")));
    QCOMPARE(
        TestDb::rows(QStringLiteral("select xh, spno, sl, je, price, cbje from djd where pid=%1").arg(pid), ",", "|"),
        QStringLiteral("1|A|-10|-30|3|0"));
    QCOMPARE(col("A", "grsl"), 0.0);
    QCOMPARE(TestDb::value("select maxno from djparams where djtype='101'").toInt(), 2);
    // The source stays as it was.
    QCOMPARE(TestDb::value("select hjje from djm where pid=1").toDouble(), 30.0);
}

void TestPosting::reverseWithPrefixAndTwice()
{
    TestDb db;
    TestDb::addGoods("A");
    TestDb::exec("update djparams set prefix='PD', len=4 where djtype='302'");
    TestDb::addDocument(1, "302", {{"A", -2, 0}}, "PD0001");
    TestDb::exec("update djparams set maxno=1 where djtype='302'");
    post(1, PostDirection::Add);
    QVERIFY(ReverseDocument(1));
    QCOMPARE(TestDb::value("select maxno from djparams where djtype='302'").toInt(), 2);
    QCOMPARE(GetStock("A"), 0.0);
    // A document may be reversed again, and a reversal reversed.
    QVERIFY(ReverseDocument(1));
    QVERIFY(ReverseDocument(2));
    QCOMPARE(GetStock("A"), 0.0);
    QCOMPARE(TestDb::rows("select djno from djm order by pid"), QStringLiteral("PD0001,PD0002,PD0003,PD0004"));
}

void TestPosting::reverseThatFailsChangesNothing()
{
    TestDb db;
    TestDb::addGoods("A");
    TestDb::addDocument(1, "101", {{"A", 10, 3}});
    post(1, PostDirection::Add);
    TestDb::exec("update djparams set maxno=1 where djtype='101'");
    TestDb::failWhen("no_lines", "before insert on djd", "copy failed", "new.pid<>1");
    const QString before = snapshot();
    QString why;
    qint64 pid = -1;
    QVERIFY(!ReverseDocument(1, &why, &pid));
    QCOMPARE(why, QStringLiteral("copy failed"));
    QCOMPARE(pid, qint64(-1));
    QCOMPARE(snapshot(), before); // the id and number drawn inside went back with the rest

    // A source that does not exist is refused, not copied as an empty document.
    TestDb::stopFailing("no_lines");
    QVERIFY(!ReverseDocument(77, &why));
    QCOMPARE(snapshot(), before);

    // Once nothing stands in the way, the reversal takes the very number it had drawn (and on a
    // file the very id; a server's id sequence leaves a gap).
    QVERIFY(ReverseDocument(1, &why, &pid));
    QCOMPARE(pid, qint64(TestDb::onServer() ? 3 : 2));
    QCOMPARE(TestDb::value("select djno from djm where pid=:p", {{":p", pid}}).toString(), QStringLiteral("000002"));
}

void TestPosting::documentNumberUniquePerType()
{
    TestDb db;
    TestDb::addGoods("A");
    TestDb::addDocument(1, "101", {{"A", 10, 3}}, "P0001");
    // The same number under another type is another document; under the same type it is refused,
    // whatever the letter case.
    TestDb::addDocument(2, "302", {}, "P0001");
    QVERIFY_THROWS_EXCEPTION(DbError, TestDb::addDocument(3, "101", {}, "P0001"));
    QVERIFY_THROWS_EXCEPTION(DbError, TestDb::addDocument(3, "101", {}, "p0001"));
    QVERIFY_THROWS_EXCEPTION(DbError, TestDb::exec("update djm set djtype='101' where pid=2"));

    // A counter that lags behind the stored numbers makes a reversal clash: it is refused whole.
    TestDb::exec("update djparams set prefix='P', len=4, maxno=0 where djtype='101'");
    post(1, PostDirection::Add);
    const QString before = snapshot();
    QString why;
    QVERIFY(!ReverseDocument(1, &why));
    QVERIFY2(why.contains("unique", Qt::CaseInsensitive), qPrintable(why));
    QCOMPARE(snapshot(), before);
}

void TestPosting::postingNeedsCallersTransaction()
{
    TestDb db;
    TestDb::addGoods("A");
    TestDb::addDocument(1, "101", {{"A", 10, 3}});
    const QString before = snapshot();
    QVERIFY_THROWS_EXCEPTION(DbError, PostDocument(1, PostDirection::Add));
    QVERIFY_THROWS_EXCEPTION(DbError, EnsureBalaRows());
    QVERIFY_THROWS_EXCEPTION(DbError, CbFun::RecountBala());
    QCOMPARE(snapshot(), before);
    // A transaction begun by a plain statement counts as well as the guard's.
    TestDb::exec("begin");
    PostDocument(1, PostDirection::Add);
    TestDb::exec("commit");
    QCOMPARE(GetStock("A"), 10.0);
}

void TestPosting::newStockRowsStartAtZero()
{
    TestDb db;
    for (const char *g : {"A", "B", "C"})
        TestDb::addGoods(g);
    TestDb::addDocument(1, "203", {{"A", 1, 3}});
    TestDb::addDocument(2, "101", {{"B", 2, 3}});
    post(1, PostDirection::Add);           // made by posting
    QCOMPARE(CbFun::ReorganiseStock(), 1); // made by the rebuild
    TestDb::exec("insert into bala(spno) values('C')");
    QCOMPARE(TestDb::value("select count(*) from bala").toInt(), 3);
    QCOMPARE(TestDb::value("select count(*) from bala where qcsl is null or qcje is null or grsl is null"
                           " or fgsl is null or pdsl is null or xssl is null or fxsl is null or lssl is null")
                 .toInt(),
             0);
    QCOMPARE(GetStock("A"), -1.0);
    QCOMPARE(GetStock("B"), 2.0);
}

void TestPosting::recountRestoresBalances()
{
    TestDb db;
    for (const char *g : {"A", "B", "C"})
        TestDb::addGoods(g);
    TestDb::exec("insert into bala(spno, qcsl, qcje) values('A', 5, 25)");
    TestDb::addDocument(1, "101", {{"A", 10, 2}, {"B", 4, 1}});
    TestDb::addDocument(2, "203", {{"A", 3, 4}, {"B", -1, 2}});
    TestDb::addDocument(3, "302", {{"C", 2, 0}});
    TestDb::addDocument(4, "101", {{"C", 6, 1}});
    for (int pid = 1; pid <= 4; ++pid)
        post(pid, PostDirection::Add);
    QVERIFY(VoidDocument(4));
    TestDb::exec("update djparams set maxno=4 where djtype='101'");
    QVERIFY(ReverseDocument(1));
    const QString posted = balances();
    const QString documents = TestDb::dump({"djm", "djd", "djm2", "djd2"});

    // After any sequence of saves, voids and reversals the rebuild leaves bala as it was.
    QCOMPARE(CbFun::ReorganiseStock(), 0);
    QCOMPARE(balances(), posted);
    // The one change to the documents: receipt lines without a unit cost get their price as one.
    QCOMPARE(TestDb::value("select count(*) from djd d join djm m on m.pid=d.pid where m.djtype='101'"
                           " and (d.inprice is null or d.inprice<>d.price)")
                 .toInt(),
             0);
    QCOMPARE(TestDb::value("select count(*) from djd d join djm m on m.pid=d.pid where m.djtype<>'101'"
                           " and d.inprice is not null")
                 .toInt(),
             0);
    TestDb::exec("update djd set inprice=null");
    QCOMPARE(TestDb::dump({"djm", "djd", "djm2", "djd2"}), documents);

    // Hand-edited columns come back; opening quantity and amount stay; missing rows reappear.
    TestDb::exec("update bala set grsl=999, lssl=null, qcsl=7 where spno='A'");
    TestDb::exec("delete from bala where spno='C'");
    QCOMPARE(CbFun::ReorganiseStock(), 1);
    QCOMPARE(col("A", "grsl"), 0.0); // 10 - 10 reversed
    QCOMPARE(col("A", "lssl"), 3.0);
    QCOMPARE(col("A", "qcsl"), 7.0);
    QCOMPARE(col("A", "qcje"), 25.0);
    QCOMPARE(col("B", "lssl"), -1.0);
    QCOMPARE(col("C", "pdsl"), 2.0);
    QCOMPARE(col("C", "grsl"), 0.0); // its receipt was voided
}

void TestPosting::stockAndGoodsValues()
{
    TestDb db;
    QCOMPARE(GetStock("none"), 0.0);
    TestDb::exec("insert into bala(spno, qcsl, qcje, grsl, fgsl, pdsl, xssl, fxsl, lssl)"
                 " values('E', null, null, null, null, null, null, null, null)");
    QCOMPARE(GetStock("E"), 0.0);
    TestDb::exec("insert into bala values('F', 1, 0, 2, 3, 4, 0.5, 0.25, 0.125, '')");
    QCOMPARE(GetStock("f"), 1 + 2 + 3 + 4 - 0.5 - 0.25 - 0.125);

    TestDb::addGoods("A", "苹果", 2.5, 3.8);
    QCOMPARE(GetGoodsValue("A", "lsprice"), 3.8);
    QCOMPARE(GetGoodsValue("A", "inprice"), 2.5);
    QCOMPARE(GetGoodsValue("A", "vipprice"), 0.0); // empty
    QCOMPARE(GetGoodsValue("nope", "lsprice"), 0.0);
    QVERIFY_THROWS_EXCEPTION(DbError, GetGoodsValue("A", "spname"));
    QVERIFY_THROWS_EXCEPTION(DbError, GetGoodsValue("A", "lsprice from goods; --"));
}

void TestPosting::heldDocuments()
{
    TestDb db;
    TestDb::exec("insert into djm3(pid, djtype, hjje) values(1, '203', 5), (2, '203', 6)");
    TestDb::exec("insert into djd3(pid, xh, spno, sl) values(1, 1, 'A', 1), (1, 2, 'B', 1), (2, 1, 'A', 2)");
    DeleteHeldDocument(99);
    QCOMPARE(TestDb::value("select count(*) from djd3").toInt(), 3);
    DeleteHeldDocument(1);
    QCOMPARE(TestDb::value("select count(*) from djm3").toInt(), 1);
    QCOMPARE(TestDb::value("select count(*) from djd3").toInt(), 1);
    QCOMPARE(TestDb::value("select count(*) from bala").toInt(), 0); // held sales never touch stock
}

QTEST_GUILESS_MAIN(TestPosting)
#include "tst_Posting.moc"
