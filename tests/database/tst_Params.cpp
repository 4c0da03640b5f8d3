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
    void unknownTypeHasNoNumber();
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
    QVERIFY_THROWS_EXCEPTION(DbError, TakePid()); // only inside a transaction
    auto take = [](qint64 (*f)()) {
        Transaction t;
        const qint64 id = f();
        t.commit();
        return id;
    };
    QCOMPARE(take(TakePid), qint64(1));
    QCOMPARE(take(TakePid), qint64(2)); // taken ids are never given again, used or not
    QCOMPARE(take(TakeHeldPid), qint64(1));
    // Ids written by hand or by an older version are stepped over, in djm and djm2.
    TestDb::exec("insert into djm(pid, djtype) values(5, '101')");
    QCOMPARE(NextPid(), qint64(6));
    QCOMPARE(take(TakePid), qint64(6));
    TestDb::exec("insert into djm2(pid, djtype) values(9, '101')");
    QCOMPARE(take(TakePid), qint64(10));
    TestDb::exec("insert into djm3(pid, djtype) values(3, '203')");
    QCOMPARE(take(TakeHeldPid), qint64(4));
    if (TestDb::onServer()) {
        // A server's ids come from its sequences: a rolled-back save leaves a gap, never a
        // repeat.
        {
            Transaction t;
            QCOMPARE(TakePid(), qint64(11));
        }
        QCOMPARE(take(TakePid), qint64(12));
        return;
    }
    // A shop without the counter rows (made by an older version) gets them on the first take,
    // above every stored id.
    TestDb::exec("delete from djparams where djtype in ('ID', 'HELD')");
    QCOMPARE(take(TakePid), qint64(10));
    QCOMPARE(take(TakeHeldPid), qint64(4));
    QCOMPARE(TestDb::value("select maxno from djparams where djtype='ID'").toInt(), 10);
    // A rolled-back save gives its id back.
    {
        Transaction t;
        QCOMPARE(TakePid(), qint64(11));
    }
    QCOMPARE(take(TakePid), qint64(11));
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
    QCOMPARE(NextDocNo("101"), expected);
    QCOMPARE(NextDocNo("101"), expected); // a preview does not reserve
    {
        Transaction t;
        QCOMPARE(TakeDocNo("101"), expected);
        QCOMPARE(TakeDocNo("101"), following); // each take its own number
        t.commit();
    }
    QCOMPARE(NextDocNo("203"), QStringLiteral("000001")); // other types untouched
}

void TestParams::unknownTypeHasNoNumber()
{
    TestDb db;
    Transaction t;
    QVERIFY_THROWS_EXCEPTION(DbError, TakeDocNo("999"));
    QVERIFY_THROWS_EXCEPTION(DbError, NextDocNo("999"));
}

QTEST_GUILESS_MAIN(TestParams)
#include "tst_Params.moc"
