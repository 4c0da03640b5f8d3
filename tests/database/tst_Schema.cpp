/*
 * Checks the shop database that the schema code creates and connects to, using QtTest private
 * slots run one after another. Most cases open a TestDb and read back through its value and rows
 * helpers or TdmMain::db(), so what they see is what a fresh shop gets: seed rows, menu entries,
 * the till's function keys and case-free text matching. Other cases build bad files by hand and
 * expect TdmMain::ConnectDatabase to refuse them with a worded reason and leave them untouched.
 * Some hold a lock, drop the connection or cap the file's size to show that a failed Transaction
 * leaves nothing behind. The last cases strip newer columns or tables and connect again to see
 * them rebuilt; cases that depend on a file skip themselves when TestDb::onServer() is true.
 */
#include "MainDM.h"
#include "Schema.h"
#include "Sql.h"
#include "TestDb.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <unistd.h>

// QtTest runs the private slots one by one in declared order; connectFailures_data supplies rows
// to connectFailures, which then runs once per row.
class TestSchema : public QObject {
    Q_OBJECT
private slots:
    void newShopHasItsFirstRows();
    void everyScreenHasAnEntry();
    void tillFunctions();
    void textComparesWithoutCase();
    void createRefusesExistingFile();
    void connectFailures_data();
    void connectFailures();
    void readOnlyFileIsRefused();
    void lockedDatabaseRollsBackWhole();
    void transactionGuardOutlivesTheConnection();
    void olderShopGetsTheSaleId();
    void fullDiskIsSaidSo();
    void olderShopGetsItsMonthRows();
};

void TestSchema::newShopHasItsFirstRows()
{
    // Every case builds its own TestDb; this one expects the rows any new shop starts with.
    TestDb db;
    // There must be exactly one operator, 001, named admin.
    QCOMPARE(TestDb::value("select count(*) from operator").toInt(), 1);
    QCOMPARE(TestDb::value("select opername from operator where operno='001'").toString(), QStringLiteral("admin"));
    // coalesce lets a null and an empty password both read as empty, so either passes.
    QCOMPARE(TestDb::value("select coalesce(pwd,'') from operator").toString(), QString());
    QCOMPARE(TestDb::value("select pvalue from params where pcode='DW'").toString(), QString());
    QCOMPARE(TestDb::value("select pvalue from params where pcode='KC'").toString(), QStringLiteral("0"));
    QCOMPARE(TestDb::value("select pvalue from params where pcode='CBTYPE'").toString(), QStringLiteral("0"));
    // Exactly two code schemes, each with three levels of two digits.
    QCOMPARE(TestDb::value("select count(*) from codes where maxstep=3 and len1=2 and len2=2 and len3=2").toInt(), 2);
    // Document types 101, 203 and 302 have no prefix, 6-digit numbers and a counter at 0; rows
    // joins the results with commas.
    QCOMPARE(TestDb::rows("select djtype from djparams where coalesce(prefix,'')='' and len=6 and maxno=0"
                          " order by djtype"),
             QStringLiteral("101,203,302"));
    // Three active payment types in xh order; only CASH is checked as a system type.
    QCOMPARE(TestDb::rows("select skno from sktype where stopflag='F' order by xh"), QStringLiteral("CASH,CARD,BANK"));
    QCOMPARE(TestDb::value("select sysflag from sktype where skno='CASH'").toString(), QStringLiteral("T"));
    QCOMPARE(TestDb::value("select count(*) from modules where modulename='系统帮助'").toInt(), 1);
    if (!TestDb::onServer()) {
        QCOMPARE(TestDb::value("pragma journal_mode").toString(), QStringLiteral("wal"));
        QCOMPARE(TestDb::value("pragma synchronous").toInt(), 2); // FULL
    }
    // The document, balance and master tables all start empty.
    for (const char *t :
         {"djm", "djd", "djsk", "djm2", "djd2", "djsk2", "djm3", "djd3", "bala", "kjq", "goods", "member"})
        QCOMPARE(TestDb::value(QStringLiteral("select count(*) from %1").arg(t)).toInt(), 0);
}

void TestSchema::everyScreenHasAnEntry()
{
    TestDb db;
    // Each class needs at least one menu row; QVERIFY2 prints the name of a missing class.
    const QStringList classes{"TfrmDjCg",        "TfrmDjPd",      "TfrmDjCgQry",    "TfrmDjPdQry",    "TfrmCgSpSum",
                              "TfrmCbCalc",      "TfrmQcye",      "TfrmDjLs",       "TfrmUpDj",       "TfrmThDj",
                              "TfrmSkType",      "TfrmDjLsQry",   "TfrmLsskQry",    "TfrmLsskSum",    "TfrmLsspQry",
                              "TfrmLsspSum",     "TfrmGoodsType", "TfrmSellerType", "TfrmMemberType", "TfrmGoods",
                              "TfrmGoodsMdy",    "TfrmBrand",     "TfrmSeller",     "TfrmSellerMdy",  "TfrmMember",
                              "TfrmMemberMdy",   "TfrmKcQry",     "TfrmKcSumCb",    "TfrmSpMlb",      "TfrmOperator",
                              "TfrmOperatorPwd", "TfrmRoleList",  "TfrmParams",     "TfrmBackup",     "TfrmRestore",
                              "TfrmInit",        "TfrmAbout"};
    for (const QString &c : classes)
        QVERIFY2(TestDb::value("select count(*) from menus where classname=:c", {{":c", c}}).toInt() >= 1,
                 qPrintable(c));

    // The entries the home page and the program refer to by number.
    const QList<QPair<int, QString>> fixed{{1101, "TfrmDjCg"},   {1102, "TfrmDjLs"},  {1103, "TfrmDjLsQry"},
                                           {1202, "TfrmCbCalc"}, {1307, "TfrmKcQry"}, {1309, "TfrmSpMlb"}};
    // Each numbered entry with flag 0 must hold exactly its class; 1102 is the entry whose
    // functions tillFunctions reads.
    for (const auto &f : fixed)
        QCOMPARE(TestDb::value("select classname from menus where menuid=:m and flag=0", {{":m", f.first}}).toString(),
                 f.second);
    // These three entries, Yewh included, carry menutype T.
    QCOMPARE(TestDb::value("select menutype from menus where classname='TfrmDjCg'").toString(), QStringLiteral("T"));
    QCOMPARE(TestDb::value("select menutype from menus where classname='TfrmDjPd'").toString(), QStringLiteral("T"));
    QCOMPARE(TestDb::value("select menutype from menus where classname='Yewh'").toString(), QStringLiteral("T"));
    // Every entry in use opens as a page or a dialog and belongs to a group.
    QCOMPARE(TestDb::value("select count(*) from menus where showtype not in ('IN','MD')").toInt(), 0);
    // Every menu row's moduleid must match a row in modules.
    QCOMPARE(TestDb::value(
                 "select count(*) from menus m where not exists (select 1 from modules g where g.moduleid=m.moduleid)")
                 .toInt(),
             0);
}

void TestSchema::tillFunctions()
{
    TestDb db;
    // Reads straight from TdmMain's connection so each code and its hot key stay paired row by
    // row.
    QSqlQuery q(TdmMain::db());
    QVERIFY(q.exec("select funccode, hotkey from menus2 where menuid=1102 and flag=0 order by funcid"));
    QStringList codes, keys;
    while (q.next()) {
        codes << q.value(0).toString();
        keys << q.value(1).toString();
    }
    QStringList expected{"SAVE",  "CLEAR", "VIP",  "DEL", "ZK",  "SL",    "DIS",
                         "PRICE", "BACK",  "FREE", "UP",  "PRT", "DRAWER"};
    // Both lists are sorted, so funcid order is not checked; only that exactly these 13 codes
    // exist, none missing and none extra.
    std::sort(expected.begin(), expected.end());
    QStringList sorted = codes;
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(sorted, expected);
    // Hot keys are distinct and none is a key the till keeps for itself.
    QCOMPARE(QSet<QString>(keys.begin(), keys.end()).size(), keys.size());
    QVERIFY(!keys.contains("F1"));
}

void TestSchema::textComparesWithoutCase()
{
    TestDb db;
    // Adds A01 named Admin beside the seed's 001 named admin.
    TestDb::exec("insert into operator(operno, opername, pwd) values('A01', 'Admin', '')");
    // Lower-case a01 finds A01, so = ignores letter case here.
    QCOMPARE(TestDb::value("select count(*) from operator where operno='a01'").toInt(), 1);
    // Admin and admin both match, giving 2; the upper-case LIKE below gives the same 2.
    QCOMPARE(TestDb::value("select count(*) from operator where opername='admin'").toInt(), 2);
    QCOMPARE(TestDb::value("select count(*) from operator where opername like 'ADM%'").toInt(), 2);
}

void TestSchema::createRefusesExistingFile()
{
    QTemporaryDir dir;
    // The sub directory does not exist yet in the fresh temporary directory, and the first
    // creation still succeeds.
    const QString path = dir.path() + "/sub/shop.db";
    QString why;
    QVERIFY(Schema::CreateShopDatabase(path, &why));
    QFile f(path);
    // Size of the created file, kept to show that the refused second call leaves it untouched.
    const qint64 size = f.size();
    QVERIFY(!Schema::CreateShopDatabase(path, &why));
    // The reason says the file already exists.
    QVERIFY(why.contains(QStringLiteral("已存在")));
    QCOMPARE(QFile(path).size(), size);
}

void TestSchema::connectFailures_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no file at all
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << QByteArray() << QStringLiteral("数据库文件不存在");
    // 6400 bytes of plain text (a 32-byte line repeated 200 times), so SQLite meets a header that
    // is not its own and gives its own message.
    QTest::newRow("not a database") << QByteArray("this is a text file, not a shop\n").repeated(200)
                                    << QStringLiteral("file is not a database");
    // The marker is never written as is: connectFailures turns it into a real SQLite file holding
    // one unrelated table.
    QTest::newRow("another program's database") << QByteArray("sqlite-other") << QStringLiteral("不是本系统的数据库");
}

void TestSchema::connectFailures()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.path() + "/tesjxc.db";
    if (content == "sqlite-other") {
        // A separate connection name keeps this setup apart from the connection TdmMain uses.
        QSqlDatabase d = QSqlDatabase::addDatabase("QSQLITE", "other");
        d.setDatabaseName(path);
        QVERIFY(d.open());
        QSqlQuery(d).exec("create table t(x)");
        d.close();
        // The handle is dropped before removeDatabase, since Qt keeps and warns about a connection
        // that a QSqlDatabase still refers to.
        d = QSqlDatabase();
        QSqlDatabase::removeDatabase("other");
    } else if (!content.isEmpty()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QByteArray before;
    // The bytes before connecting, empty when there is no file, to compare afterwards.
    if (QFile f(path); f.open(QIODevice::ReadOnly))
        before = f.readAll();
    TdmMain dm(path);
    // Connecting fails, and the message has the form prefix(reason) with the reason varying per
    // row.
    QVERIFY(!dm.ConnectDatabase());
    QVERIFY2(dm.connectError().startsWith(QStringLiteral("连接数据库库失败(")), qPrintable(dm.connectError()));
    QVERIFY2(dm.connectError().contains(reason), qPrintable(dm.connectError()));
    QVERIFY(dm.connectError().endsWith(')'));
    QVERIFY(!dm.isConnected());
    // Nothing was created or changed.
    if (content.isEmpty()) {
        // Connecting to a missing file must not create it.
        QVERIFY(!QFile::exists(path));
    } else {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
    }
}

void TestSchema::readOnlyFileIsRefused()
{
    // Permission bits do not stop root, so the refusal cannot be seen there.
    if (geteuid() == 0)
        QSKIP("root may write to any file");
    if (TestDb::onServer())
        QSKIP("a file's own");
    TestDb db;
    // The test's own connection is closed before the file becomes readable by its owner only.
    db.dm().Disconnect();
    QFile::setPermissions(db.dbPath(), QFile::ReadOwner);
    TdmMain dm(db.dbPath());
    // A fresh TdmMain on the same path must refuse, and its reason must say the file is read-only.
    QVERIFY(!dm.ConnectDatabase());
    QVERIFY(dm.connectError().contains(QStringLiteral("只读")));
}

void TestSchema::lockedDatabaseRollsBackWhole()
{
    if (TestDb::onServer())
        QSKIP("a file's write lock (a server's lock waits: tst_PostgresShop, tst_SellTest)");
    TestDb db;
    TestDb::addGoods("A");
    // Another program holds the write lock: our write transaction fails with the database's
    // own reason and leaves nothing behind.
    QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other-writer");
    other.setDatabaseName(db.dbPath());
    QVERIFY(other.open());
    QSqlQuery lock(other);
    // begin immediate takes the write lock at once; the uncommitted insert keeps the other
    // connection in the middle of a write.
    QVERIFY(lock.exec("begin immediate"));
    QVERIFY(lock.exec("insert into brand values('B1','x')"));
    // Constructing a Transaction throws DbError while the other connection holds the lock.
    QVERIFY_THROWS_EXCEPTION(DbError, Transaction());
    // The other writer rolls back, so its B1 never lands.
    QVERIFY(lock.exec("rollback"));
    lock.finish();
    other.close();
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase("other-writer");
    {
        Transaction t; // the lock is gone: writing works again
        TestDb::exec("insert into brand values('B2','y')");
        t.commit();
    }
    // Only B2 remains: B1 was rolled back and the failed transaction wrote nothing.
    QCOMPARE(TestDb::rows("select brandno from brand"), QStringLiteral("B2"));
}

void TestSchema::transactionGuardOutlivesTheConnection()
{
    TestDb db;
    // The connection goes away while a write transaction is open (a restore closes it, a
    // server is lost): the guard's rollback must neither raise nor end the program, and the
    // unfinished write is not in the file.
    {
        Transaction t;
        TestDb::exec("insert into brand values('B1','x')");
        // Closing while t is open means t's destructor rolls back on a connection that is already
        // gone.
        db.dm().Disconnect();
    }
    QVERIFY(db.dm().ConnectDatabase());
    // The uncommitted B1 is absent after reconnecting.
    QCOMPARE(TestDb::value("select count(*) from brand").toInt(), 0);
    {
        Transaction t; // and the reopened connection writes as before
        TestDb::exec("insert into brand values('B2','y')");
        t.commit();
    }
    QCOMPARE(TestDb::rows("select brandno from brand"), QStringLiteral("B2"));
}

void TestSchema::olderShopGetsTheSaleId()
{
    TestDb db;
    // A document row exists before the columns go, to see how an old row fares.
    TestDb::exec("insert into djm(pid, djtype, djno) values(1, '203', '000001')");
    // A shop made before sales carried the till's id (live, voided and held).
    TestDb::exec("drop index ux_djm_saleid");
    // Each unique index is dropped before its column, since SQLite will not drop a column that an
    // index uses.
    TestDb::exec("alter table djm drop column saleid");
    TestDb::exec("alter table djm2 drop column saleid");
    TestDb::exec("drop index ux_djm3_saleid");
    TestDb::exec("alter table djm3 drop column saleid");
    // Connecting brings saleid back to djm, djm2 and djm3, and the old row's saleid is null.
    QVERIFY(db.dm().ConnectDatabase());
    QVERIFY(TestDb::value("select saleid from djm where pid=1").isNull());
    TestDb::exec("update djm set saleid='A' where pid=1");
    // A second A throws, so djm's unique index came back with the column.
    QVERIFY_THROWS_EXCEPTION(
        DbError, TestDb::exec("insert into djm(pid, djtype, djno, saleid) values(2, '203', '000002', 'A')"));
    // The query runs, so djm2 has the column again; no row holds a value in it.
    QCOMPARE(TestDb::value("select count(saleid) from djm2").toInt(), 0);
    TestDb::exec("insert into djm3(pid, djtype, saleid) values(1, '203', 'H')");
    // djm3's unique index is back as well.
    QVERIFY_THROWS_EXCEPTION(DbError, TestDb::exec("insert into djm3(pid, djtype, saleid) values(2, '203', 'H')"));
    QVERIFY(db.dm().ConnectDatabase()); // and again: nothing left to do
    // Still one djm row: the refused insert left nothing and the second connect added none.
    QCOMPARE(TestDb::value("select count(*) from djm").toInt(), 1);
}

// A file that cannot grow (the disk is full) fails a write with words the user understands;
// nothing of the transaction stays. The file is held at its size by SQLite's page limit, which
// fails a write as a full disk does (SQLITE_FULL).
void TestSchema::fullDiskIsSaidSo()
{
    if (TestDb::onServer())
        QSKIP("a file's own (a server's full disk, 53100, is mapped alike)");
    TestDb db;
    // The limit is set to the pages already in use, so any insert that needs a new page fails.
    const int pages = TestDb::value("pragma page_count").toInt();
    TestDb::exec(QStringLiteral("pragma max_page_count = %1").arg(pages));
    // A 4000-character name per row fills pages quickly, so the limit is reached well before 100
    // rows.
    const QString big(4000, QLatin1Char('x'));
    try {
        Transaction t;
        for (int i = 0; i < 100; ++i)
            SqlQuery::run("insert into brand values(:no, :name)",
                          {{":no", QStringLiteral("B%1").arg(i)}, {":name", big}});
        t.commit();
        // Reached only if the whole loop and the commit succeeded.
        QFAIL("the file grew past its limit");
    } catch (const DbError &e) {
        // DbError carries the wording for a full disk rather than the database's own text.
        QCOMPARE(e.message(), QStringLiteral("磁盘已满，请清理磁盘空间后重试"));
    }
    // Rows inserted before the failing one are gone too.
    QCOMPARE(TestDb::value("select count(*) from brand").toInt(), 0);
}

void TestSchema::olderShopGetsItsMonthRows()
{
    TestDb db;
    // A shop made before the month rows, with documents of two months and one undated.
    TestDb::exec("drop table balm");
    // Four documents: a 101 late on one month's last day, two 203s in the following month and a
    // 101 without a date.
    TestDb::exec("insert into djm(pid, djtype, djno, djdate) values(1, '101', '1', '2026-01-31 23:00:00'),"
                 " (2, '203', '2', '2026-02-01 08:00:00'), (3, '203', '3', '2026-02-03 09:00:00'), (4, '101', '4', null)");
    // The lines use spno A, B and lower-case a; cbje is null on the 101 lines.
    TestDb::exec("insert into djd(pid, xh, spno, sl, je, cbje) values(1, 1, 'A', 5, 50, null), (1, 2, 'B', 1, 2, null),"
                 " (2, 1, 'A', 2, 30, 20), (3, 1, 'a', 1, 15, 10), (4, 1, 'A', 7, 70, null)");
    QVERIFY(db.dm().ConnectDatabase());
    // One balm row per goods, month and type: the undated 101 gives an empty month with sl 7 and
    // je 70; the late-evening 101 stays in its own month (A 5/50, B 1/2); the two 203s merge A and
    // a into one row with cnt 2, sl 3, je 45 and cbje 20+10=30. Null costs sum to 0. Rows are
    // joined by | and columns by commas.
    QCOMPARE(TestDb::rows("select upper(spno), ym, djtype, cnt, sl, je, cbje from balm order by 1, 2", "|", ","),
             QStringLiteral("A,,101,1,7,70,0|A,2026-01,101,1,5,50,0|A,2026-02,203,2,3,45,30|B,2026-01,101,1,1,2,0"));
    QVERIFY(db.dm().ConnectDatabase()); // and again: nothing left to do
    // The count stays 4, so the rows were not added a second time.
    QCOMPARE(TestDb::value("select count(*) from balm").toInt(), 4);
}

// Builds main() without a GUI application; the moc include follows because TestSchema is declared
// in this .cpp.
QTEST_GUILESS_MAIN(TestSchema)
#include "tst_Schema.moc"
