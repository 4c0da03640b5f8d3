// Data initialisation: what each check box empties, numbering restarting at 1,
// all or nothing.

#include "InitData.h"
#include "MainDM.h"
#include "Sql.h"
#include "TestDb.h"

#include <QtTest>

// Tables that every confirmed run must leave with no rows, whichever boxes are ticked.
static const QStringList DocumentTables{"djd",  "djd2", "djd3", "djsk", "djsk2",       "djm",
                                        "djm2", "djm3", "bala", "kjq",  "memberadjust"};
// Tables a run must not change; their dump is taken before the run and compared after it.
static const QStringList UntouchedTables{"modules", "menus",  "menus2", "params",
                                         "codes",   "sktype", "djmfee", "djmfee2"};
// Every table the failure test dumps, so a rolled-back run is compared against the master data a
// box may empty as well as the documents.
static const QStringList AllTables =
    DocumentTables + UntouchedTables + QStringList{"goods",      "goodstype", "brand",      "seller",
                                                   "sellertype", "member",    "membertype", "operator",
                                                   "rolelist",   "rolelist2", "djparams"};

// Puts rows in every table that a box or the document step empties, so each expected count below
// is 1 or 2 before the run and 0 after. Operator 001 is expected to exist already, as the
// "001,002,003" comparison shows.
static void fillShop()
{
    TestDb::exec("insert into goodstype(typeno, typename) values('01', '水果')");
    TestDb::addGoods("A01", "苹果");
    TestDb::exec("insert into brand(brandno, brandname) values('B1', '牌子')");
    TestDb::exec("insert into sellertype(typeno, typename) values('01', '批发')");
    TestDb::exec("insert into seller(sellerno, sellername) values('S1', '供应商')");
    TestDb::exec("insert into membertype(typeno, typename) values('01', '金卡')");
    // The member gets non-zero totals so that keeping members can be checked to reset them.
    TestDb::exec("insert into member(membercode, membername, typeno, qcscore, "
                 "hjscore, hjje)"
                 " values('M1', '张三', '01', 10, 20, 300)");
    // Two adjustments move memberadjust's numbering past 1 before the run.
    TestDb::exec("insert into memberadjust(addate, ad_psn, membercode, adscore) "
                 "values('2026-01-01 00:00:00', 'admin', 'M1', 5),"
                 " ('2026-01-02 00:00:00', 'admin', 'M1', 6)");
    // 003 is named Admin, differing from admin only in case, and the expected list after ticking
    // operators still holds 003 while 002 goes.
    TestDb::exec("insert into operator(operno, opername, pwd) values('002', "
                 "'王', ''), ('003', 'Admin', '')");
    TestDb::exec("insert into rolelist(operno, menuid) values('002', 1101)");
    TestDb::exec("insert into rolelist2(operno, menuid, funcid) values('002', 1102, 1)");
    // Two documents in djm, the count checked between asking and confirming.
    TestDb::addDocument(1, "101", {{"A01", 2, 3}});
    TestDb::addDocument(2, "203", {{"A01", 1, 5}}, QString(), "王");
    TestDb::exec("insert into djsk(pid, xh, skno, skje) values(2, 1, '01', 5)");
    // Rows in the second and third sets of document tables, with pids 3 and 4.
    TestDb::exec("insert into djm2(pid, djtype, djno) values(3, '101', 'V3')");
    TestDb::exec("insert into djd2(pid, xh, spno, sl) values(3, 1, 'A01', 1)");
    TestDb::exec("insert into djsk2(pid, xh, skno, skje) values(3, 1, '01', 1)");
    TestDb::exec("insert into djm3(pid, djtype, djno) values(4, '203', 'H4')");
    TestDb::exec("insert into djd3(pid, xh, spno, sl) values(4, 1, 'A01', 1)");
    TestDb::exec("insert into bala(spno, qcsl, grsl) values('A01', 1, 2)");
    // Two cost periods, so kjq's numbering has also moved past 1.
    TestDb::exec("insert into kjq(xyear, xmonth, sdate, edate, cbflag) "
                 "values(2026, 1, '2026-01-01 00:00:00',"
                 " '2026-01-31 23:59:59', '已计算'), (2026, 2, '2026-02-01 "
                 "00:00:00', '2026-02-28 23:59:59', '已计算')");
    // djmfee is in UntouchedTables, so this row must survive every run.
    TestDb::exec("insert into djmfee(pid, djno, psn_dj) values(1, 'F1', '王')");
    // A non-zero counter in each djparams row; the run must set each to 0 and keep the rows.
    TestDb::exec("update djparams set maxno=7");
}

// The table name is pasted into the SQL, so only fixed names from this file are passed.
static int rows(const QString &table)
{
    return TestDb::value(QStringLiteral("select count(*) from %1").arg(table)).toInt();
}

class TestDataInit : public QObject {
    Q_OBJECT
private slots:
    void eachCheckBox_data();
    void eachCheckBox();
    void failureLeavesEverything();
    void guardSurvivesAClosedConnection();
};

void TestDataInit::eachCheckBox_data()
{
    QTest::addColumn<QString>("ticked"); // letters: b brand, s seller, g goods, m member, o operators
    // An empty string ticks no box, so only the document step runs.
    QTest::newRow("documents only") << "";
    QTest::newRow("brands") << "b";
    QTest::newRow("vendors") << "s";
    QTest::newRow("goods") << "g";
    QTest::newRow("members") << "m";
    QTest::newRow("operators") << "o";
    QTest::newRow("everything") << "bsgmo";
}

void TestDataInit::eachCheckBox()
{
    QFETCH(QString, ticked);
    TestDb db;
    fillShop();
    const QString untouched = TestDb::dump(UntouchedTables);
    InitData::Choice c;
    c.brand = ticked.contains('b');
    c.seller = ticked.contains('s');
    c.goods = ticked.contains('g');
    c.member = ticked.contains('m');
    c.oper = ticked.contains('o');

    // A first call without answers only asks; djm still holding 2 rows shows nothing was deleted
    // yet.
    const CheckResult ask = InitData::Run(c);
    QVERIFY(ask.asking());
    QCOMPARE(ask.message, QStringLiteral("数据删除后将不可恢复，继续吗？"));
    QCOMPARE(rows("djm"), 2);
    // Only the repeated call with ConfirmInit answered deletes.
    QCOMPARE(InitData::Run(c, {Question::ConfirmInit}).status, CheckResult::Ok);

    for (const QString &t : DocumentTables)
        QVERIFY2(rows(t) == 0, qPrintable(t));
    QCOMPARE(TestDb::dump(UntouchedTables), untouched);
    QCOMPARE(TestDb::value("select count(*) from djparams where maxno<>0").toInt(), 0);
    QVERIFY(rows("djparams") > 0);
    QCOMPARE(rows("brand"), c.brand ? 0 : 1);
    QCOMPARE(rows("seller") + rows("sellertype"), c.seller ? 0 : 2);
    QCOMPARE(rows("goods") + rows("goodstype"), c.goods ? 0 : 2);
    QCOMPARE(rows("member") + rows("membertype"), c.member ? 0 : 2);
    // For the one kept member, coalesce turns a null into 1, so the sum is 0 only when all three
    // totals are 0 rather than null.
    if (!c.member)
        QCOMPARE(TestDb::value("select coalesce(qcscore,1)+coalesce(hjscore,1)+coalesce(hjje,1) "
                               "from member")
                     .toDouble(),
                 0.0);
    QCOMPARE(rows("rolelist") + rows("rolelist2"), c.oper ? 0 : 2);
    // TestDb::rows joins the values with commas, as "001,003" shows.
    QCOMPARE(TestDb::rows("select operno from operator order by operno"),
             c.oper ? QStringLiteral("001,003") : QStringLiteral("001,002,003"));

    // Numbering of cost periods and points adjustments starts again at 1.
    TestDb::exec("insert into kjq(xyear, xmonth) values(2026, 3)");
    // After the run kjq holds only this row, so its pid is the first one assigned.
    QCOMPARE(TestDb::value("select pid from kjq").toInt(), 1);
    // Only when members are kept, since the new row names member M1.
    if (!c.member) {
        TestDb::exec("insert into memberadjust(membercode, adscore) values('M1', 1)");
        QCOMPARE(TestDb::value("select pid from memberadjust").toInt(), 1);
    }
}

void TestDataInit::failureLeavesEverything()
{
    TestDb db;
    fillShop();
    // Nobody named admin in any letter case.
    TestDb::exec("update operator set opername='boss' where operno='001'");
    TestDb::exec("delete from operator where operno='003'");
    // The goods go late in the run, after every document table has been emptied.
    TestDb::failWhen("boom", "before delete on goods", "disk full");
    // Adding the counters means numbering the run would restart must also come back unchanged.
    const QString before = TestDb::dump(AllTables) + TestDb::counters();
    // All five boxes ticked, so the goods are deleted and the trigger fires.
    InitData::Choice all{true, true, true, true, true};
    const CheckResult r = InitData::Run(all, {Question::ConfirmInit});
    QCOMPARE(r.status, CheckResult::Refused);
    // The caller sees a generic failure message with an error caption, not the trigger's "disk
    // full".
    QCOMPARE(r.message, QStringLiteral("删除失败"));
    QCOMPARE(r.caption(), QStringLiteral("错误"));
    QCOMPARE(TestDb::dump(AllTables) + TestDb::counters(), before);

    // Without the fault: with nobody named admin, the administrator 001 stays so
    // that someone can log in.
    TestDb::stopFailing("boom");
    QCOMPARE(InitData::Run(all, {Question::ConfirmInit}).status, CheckResult::Ok);
    // With 001 renamed and 003 deleted nobody is named admin, so 001 is the only operator kept.
    QCOMPARE(TestDb::rows("select operno from operator"), QStringLiteral("001"));
}

void TestDataInit::guardSurvivesAClosedConnection()
{
    TestDb db;
    {
        Transaction tr;
        TestDb::exec("insert into brand(brandno, brandname) values('X', 'x')");
        db.dm().Disconnect(); // the guard ends without a connection and must not raise
    }
    QVERIFY(db.dm().ConnectDatabase());
    QCOMPARE(rows("brand"), 0);
}

QTEST_GUILESS_MAIN(TestDataInit)
#include "tst_DataInit.moc"
