#include "DBFun.h"
#include "Sql.h"
#include "TestDb.h"

#include <QtTest>

using namespace DBFun;

class TestParams : public QObject {
    Q_OBJECT
private slots:
    void params();
    void codeRule();
    void nextPid();
    void docNumbers_data();
    void docNumbers();
    void writeBackWithPrefix();
    void writeBackRefusesNumberWithoutSequence();
};

void TestParams::params()
{
    TestDb db;
    QCOMPARE(GetParam("KC"), QStringLiteral("0"));
    SetParam("DW", QStringLiteral("张三's 便利店 100%"));
    QCOMPARE(GetParam("DW"), QStringLiteral("张三's 便利店 100%"));
    QCOMPARE(GetParam("NOSUCH"), QString());
    const int rows = TestDb::value("select count(*) from params").toInt();
    SetParam("NOSUCH", "x"); // never inserts
    QCOMPARE(TestDb::value("select count(*) from params").toInt(), rows);
    QCOMPARE(GetParam("NOSUCH"), QString());
}

void TestParams::codeRule()
{
    TestDb db;
    MyFun::CodeRule rule;
    LoadCodeRule("GOODSTYPE", rule);
    QCOMPARE(rule.levels, 3);
    QCOMPARE(rule.len[2], 2);

    // Only the first maxstep lengths count.
    TestDb::exec("update codes set maxstep=2, len1=3, len2=1, len3=9, len4=9 where codeno='SELLERTYPE'");
    MyFun::CodeRule seller;
    LoadCodeRule("SELLERTYPE", seller);
    QCOMPARE(seller.levels, 2);
    QCOMPARE(seller.len[0], 3);
    QCOMPARE(seller.len[1], 1);
    QCOMPARE(seller.len[2], 0);
    QVERIFY(!MyFun::IsValidCode("0001000", seller));

    // Without a row the caller's rule stays.
    MyFun::CodeRule kept = rule;
    LoadCodeRule("NOSUCH", kept);
    QCOMPARE(kept.levels, 3);
}

void TestParams::nextPid()
{
    TestDb db;
    QCOMPARE(NextPid(), qint64(1));
    QCOMPARE(NextHeldPid(), qint64(1));
    TestDb::exec("insert into djm(pid, djtype) values(5, '101')");
    QCOMPARE(NextPid(), qint64(6));
    // A voided document's id is never given again.
    TestDb::exec("insert into djm2(pid, djtype) values(9, '101')");
    QCOMPARE(NextPid(), qint64(10));
    TestDb::exec("insert into djm3(pid, djtype) values(3, '203')");
    QCOMPARE(NextHeldPid(), qint64(4));
    QCOMPARE(NextPid(), qint64(10));
}

void TestParams::docNumbers_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<int>("len");
    QTest::addColumn<QVariant>("maxno");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("following");
    QTest::newRow("first") << "" << 6 << QVariant(0) << "000001"
                           << "000002";
    QTest::newRow("counter null") << "" << 6 << QVariant() << "000001"
                                  << "000002";
    QTest::newRow("width exceeded") << "" << 2 << QVariant(99) << "100"
                                    << "101";
    QTest::newRow("prefix") << "CG" << 4 << QVariant(41) << "CG0042"
                            << "CG0043";
    QTest::newRow("digit prefix") << "2026" << 4 << QVariant(7) << "20260008"
                                  << "20260009";
}

void TestParams::docNumbers()
{
    QFETCH(QString, prefix);
    QFETCH(int, len);
    QFETCH(QVariant, maxno);
    QFETCH(QString, expected);
    QFETCH(QString, following);
    TestDb db;
    TestDb::exec("update djparams set prefix=:p, len=:l, maxno=:m where djtype='101'",
                 {{":p", prefix}, {":l", len}, {":m", maxno}});
    const QString no = NextDocNo("101");
    QCOMPARE(no, expected);
    QCOMPARE(NextDocNo("101"), expected); // drawing does not reserve
    WriteBackDocNo("101", no);
    QCOMPARE(NextDocNo("101"), following);
    QCOMPARE(NextDocNo("203"), QStringLiteral("000001")); // other types untouched
}

void TestParams::writeBackWithPrefix()
{
    TestDb db;
    TestDb::exec("update djparams set prefix='LS-' where djtype='203'");
    WriteBackDocNo("203", "LS-000120");
    QCOMPARE(TestDb::value("select maxno from djparams where djtype='203'").toInt(), 120);
}

void TestParams::writeBackRefusesNumberWithoutSequence()
{
    TestDb db;
    QVERIFY_THROWS_EXCEPTION(DbError, WriteBackDocNo("101", "ABC"));
    QVERIFY_THROWS_EXCEPTION(DbError, WriteBackDocNo("999", "000001"));
    QVERIFY_THROWS_EXCEPTION(DbError, NextDocNo("999"));
    QCOMPARE(TestDb::value("select maxno from djparams where djtype='101'").toInt(), 0);
}

QTEST_GUILESS_MAIN(TestParams)
#include "tst_Params.moc"
