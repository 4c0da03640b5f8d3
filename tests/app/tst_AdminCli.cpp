/*
 * Runs the administration command-line program as a separate process and checks its exit code, its
 * two output streams and what it leaves in the database or on disk. Each test builds a database
 * through TestDb, closes the test's own connection before the child runs, and reconnects
 * afterwards to read the results. The run helper starts the executable named by JXC_ADMIN, waits
 * for it, and collects the exit code along with standard output and error decoded as UTF-8. The
 * failures test is data driven: tokens in each argument list are replaced, and afterwards the
 * database must be unchanged row for row and, for a file, byte for byte.
 */
#include "CbFun.h"
#include "ReceiptBytes.h"
#include "RetailSale.h"
#include "Sql.h"
#include "TestDb.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

class TestAdminCli : public QObject {
    Q_OBJECT
private slots:
    void initDbCreatesAndNeverOverwrites();
    void reorganiseRebuildsStock();
    void backupThenRestore();
    void costCalcRecordsTheNextMonth();
    void exportWritesTheScreensRows();
    void importGoods();
    void failures_data();
    void failures();
    void receiptBytes();
    void scanCodes();

private:
    // Result of one child run. code is the exit code, -1 when the process crashed and -2 when it
    // did not finish in time; out and err hold what the program wrote to standard output and
    // standard error.
    struct Run {
        int code;
        QString out;
        QString err;
    };
    // Blocks for up to waitMs milliseconds, one minute by default. On a timeout it returns at once
    // with code -2 and "still running" in err; the QProcess destructor then kills the child.
    static Run run(const QStringList &args, int waitMs = 60000)
    {
        QProcess p;
        p.start(QStringLiteral(JXC_ADMIN), args);
        if (!p.waitForFinished(waitMs))
            return {-2, QString(), QStringLiteral("still running")};
        // exitCode is only meaningful after a normal exit, so a crash is reported as -1 instead.
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }
};

void TestAdminCli::initDbCreatesAndNeverOverwrites()
{
    QTemporaryDir dir;
    // The database goes into a folder that does not exist yet and has a non-ASCII name, so init-db
    // must create the parent folder and cope with a Unicode path.
    const QString path = dir.path() + "/新店/tesjxc.db";
    Run r = run({"init-db", path});
    QCOMPARE(r.code, 0);
    QVERIFY(QFile::exists(path));
    // The size from the first run is the witness: the second init-db must fail with the "already
    // exists" message and leave the file exactly this size.
    const qint64 size = QFile(path).size();
    r = run({"init-db", path});
    QVERIFY(r.code != 0);
    QVERIFY(r.err.contains(QStringLiteral("已存在")));
    QCOMPARE(QFile(path).size(), size);
}

void TestAdminCli::reorganiseRebuildsStock()
{
    TestDb db;
    TestDb::addGoods("A");
    TestDb::addDocument(1, "101", {{"A", 4, 1}});
    // The document adds 4 of A, while bala holds an opening quantity of 1 and a wrong received
    // quantity of 100. reorganise must recompute grsl as 4 from the document lines and keep qcsl
    // at 1.
    TestDb::exec("insert into bala(spno, qcsl, grsl) values('A', 1, 100)");
    // The test's connection is closed while the child works on the file, and is reopened below to
    // read what the program wrote.
    db.dm().Disconnect();
    const Run r = run({"reorganise", db.dbPath()});
    QCOMPARE(r.code, 0);
    QVERIFY(r.out.contains(QStringLiteral("整理成功")));
    QVERIFY(db.dm().ConnectDatabase());
    QCOMPARE(TestDb::value("select grsl from bala where spno='A'").toDouble(), 4.0);
    QCOMPARE(TestDb::value("select qcsl from bala where spno='A'").toDouble(), 1.0);
}

void TestAdminCli::backupThenRestore()
{
    TestDb db;
    TestDb::addGoods("A", "苹果");
    QTemporaryDir out;
    // The program keeps running while the nightly backup runs.
    Run r = run({"backup", db.dbPath(), out.path()});
    QCOMPARE(r.code, 0);
    // The program prints the archive path as its whole output. The name must end in jxc_ls_
    // followed by an eight-digit date, a six-digit time and .bak.
    const QString archive = r.out.trimmed();
    QVERIFY2(QRegularExpression("/jxc_ls_\\d{8}_\\d{6}\\.bak$").match(archive).hasMatch(), qPrintable(archive));
    QVERIFY(QFile::exists(archive));

    // Deleting the goods after the backup makes the restore observable: the row and its name come
    // back only if the archive was written over the database.
    TestDb::exec("delete from goods");
    db.dm().Disconnect();
    r = run({"restore", db.dbPath(), archive});
    QCOMPARE(r.code, 0);
    QVERIFY(r.out.contains(QStringLiteral("恢复完毕")));
    QVERIFY(db.dm().ConnectDatabase());
    QCOMPARE(TestDb::value("select spname from goods where spno='A'").toString(), QStringLiteral("苹果"));
}

void TestAdminCli::costCalcRecordsTheNextMonth()
{
    TestDb db;
    TestDb::addGoods("A");
    // The opening balance is 10 units worth 50, so 5 per unit. The 203 document then takes 4
    // units, which gives the cost of 4 × 5 = 20 checked below.
    TestDb::exec("insert into bala(spno, qcsl, qcje) values('A', 10, 50)");
    TestDb::addDocument(1, "203", {{"A", 4, 9}});
    // Dating the document in the last second of March 2014 makes cost-calc compute March 2014, as
    // the printed range shows.
    TestDb::exec("update djm set djdate='2014-03-31 23:59:59'");
    db.dm().Disconnect();
    Run r = run({"cost-calc", db.dbPath()});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, QStringLiteral("2014-03-01 至 2014-03-31\n成本计算成功！\n"));
    QVERIFY(db.dm().ConnectDatabase());
    QCOMPARE(TestDb::value("select cbje from djd where pid=1").toDouble(), 20.0);
    // The period table must hold exactly one row: March 2014, marked as computed.
    QCOMPARE(TestDb::rows("select xyear, xmonth, cbflag from kjq", ",", "|"), QStringLiteral("2014|3|已计算"));

    // A failing month: the message, a non-zero exit and nothing recorded.
    TestDb::exec("insert into djm(pid, djtype, djno, djdate) values(2, '203', '2', '2014-04-02 10:00:00')");
    TestDb::exec("insert into djd(pid, xh, spno, sl, je) values(2, 1, 'A', 1, 9)");
    // Updating cbje for the April document (pid 2) now fails with "disk I/O error", so the April
    // run breaks partway through.
    TestDb::failWhen("full", "before update of cbje on djd", "disk I/O error", "new.pid=2");
    db.dm().Disconnect();
    r = run({"cost-calc", db.dbPath()});
    QCOMPARE(r.code, 1);
    QVERIFY(r.err.contains(QStringLiteral("计算成本失败(disk I/O error)")));
    QVERIFY(db.dm().ConnectDatabase());
    // There is still one kjq row, so the failed April run recorded no period.
    QCOMPARE(TestDb::value("select count(*) from kjq").toInt(), 1);
}

void TestAdminCli::exportWritesTheScreensRows()
{
    TestDb db;
    // The name contains a comma, which tests CSV quoting in the export.
    TestDb::addGoods("A", QStringLiteral("可乐, 大"));
    TestDb::addGoods("B", QStringLiteral("雪碧"));
    TestDb::addDocument(1, "203", {{"A", 2, 3.5}, {"B", 1, 2}});
    TestDb::addDocument(2, "203", {{"A", 1, 3.5}});
    // Document 2 is dated in the last second of the --to day and still counts. A sums to 2 + 1 = 3
    // units, and 3 × 3.5 gives the 10.50 below.
    TestDb::exec("update djm set djdate='2026-01-06 23:59:59' where pid=2");
    db.dm().Disconnect();
    const QString csv = db.dir() + "/ls.csv";
    Run r = run({"export", "lsspsum", "--from", "2026-01-05", "--to", "2026-01-06", "--format", "csv", "--out", csv,
                 "--db", db.dbPath()});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QFile f(csv);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // mid(3) skips the three bytes written before the header. Rows end in CRLF, the name with a
    // comma is quoted, and a final total row sums quantity 4 and amount 10.50 + 2.00 = 12.50.
    QCOMPARE(QString::fromUtf8(f.readAll().mid(3)),
             QStringLiteral("商品编码,商品名称,商品型号,商品单位,商品类别,数量,金额\r\n"
                            "A,\"可乐, 大\",,个,,3,10.50\r\nB,雪碧,,个,,1,2.00\r\n,,,,合计：,4,12.50\r\n"));
    const QString xlsx = db.dir() + "/kc.xlsx";
    // Without --format, the report still writes a non-empty file to the .xlsx path.
    r = run({"export", "kcsumcb", "--from", "2026-01-01", "--to", "2026-01-31", "--out", xlsx, "--db", db.dbPath()});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QVERIFY(QFile(xlsx).size() > 0);
    // January has not been costed: said as the screen says it; a report without costs says nothing.
    QVERIFY2(r.err.contains(QStringLiteral("2026-01 起的月份尚未计算成本")), qPrintable(r.err));
    r = run({"export", "lsspsum", "--from", "2026-01-01", "--to", "2026-01-31", "--out", csv, "--db", db.dbPath()});
    QVERIFY2(r.code == 0 && !r.err.contains(QStringLiteral("尚未计算成本")), qPrintable(r.err));

    // export --help must exit 0 and list every report name that export accepts.
    r = run({"export", "--help"});
    QCOMPARE(r.code, 0);
    for (const char *name : {"kcqry", "kcsumcb", "spmlb", "djlsqry", "lsskqry", "lssksum", "lsspqry", "lsspsum"})
        QVERIFY2(r.out.contains(QLatin1String(name)), name);
    // Usage errors exit with 2: first an unknown report name, then a --from date in month 13,
    // which is not a valid date.
    r = run({"export", "nosuch", "--from", "2026-01-01", "--to", "2026-01-31", "--db", db.dbPath()});
    QCOMPARE(r.code, 2);
    QVERIFY(r.err.contains(QStringLiteral("没有报表")));
    r = run({"export", "spmlb", "--from", "2026-13-01", "--to", "2026-01-31", "--db", db.dbPath()});
    QCOMPARE(r.code, 2);
}

// import goods: the dry run stores nothing, the import stores the good rows; a refused row
// makes the exit code non-zero, each problem printed with its row and column.
void TestAdminCli::importGoods()
{
    TestDb db;
    // Only one category exists, with typeno 01. The second CSV row therefore names an unknown
    // category; with the header counted as row 1, that row is row 3.
    TestDb::exec(QStringLiteral("insert into goodstype(typeno, typename) values('01','饮料')"));
    QTemporaryDir dir;
    const QString file = dir.path() + "/货品.csv";
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("\xEF\xBB\xBF商品编码,商品名称,商品类别,零售单价\n"
                "A001,矿泉水,饮料,1.50\n"
                "A002,薯片,零食,6\n");
    }
    const QString refused =
        QStringLiteral("第 3 行 [商品类别] 商品类别“零食”不存在（可选择新建缺少的商品类别）（跳过）");
    const QString goods = QStringLiteral("select spno, spname, typeno, lsprice from goods order by spno");

    // A dry run prints the same report as an import and exits 1 because a row was refused, but the
    // goods table stays empty.
    Run r = run({"import", "goods", db.dbPath(), file, "--dry-run"});
    QCOMPARE(r.code, 1);
    QVERIFY2(r.out.contains(refused), qPrintable(r.out));
    QVERIFY2(r.out.contains(QStringLiteral("试导入（未保存）：新增 1 条，更新 0 条，跳过 1 条")), qPrintable(r.out));
    QCOMPARE(TestDb::rows(goods), QString());

    const QString problems = dir.path() + "/问题.xlsx";
    // The real import stores A001, whose price 1.50 is read back as 1.5, refuses A002, still exits
    // 1, and writes a file at the --problems path.
    r = run({"import", "goods", db.dbPath(), file, "--problems", problems});
    QCOMPARE(r.code, 1);
    QVERIFY2(r.out.contains(refused), qPrintable(r.out));
    QVERIFY2(r.out.contains(QStringLiteral("导入完成：新增 1 条，更新 0 条，跳过 1 条")), qPrintable(r.out));
    QVERIFY(QFile::exists(problems));
    QCOMPARE(TestDb::rows(goods), QStringLiteral("A001:矿泉水:01:1.5"));

    // Again with the missing category made: A001 updated, A002 added, nothing refused.
    r = run({"import", "goods", db.dbPath(), file, "--create-missing"});
    QCOMPARE(r.code, 0);
    QVERIFY2(r.out.contains(QStringLiteral("导入完成：新增 1 条，更新 1 条，跳过 0 条")), qPrintable(r.out));
    // The category created from the file must carry the file's name and be the one A002 points to.
    QCOMPARE(TestDb::value(QStringLiteral("select count(*) from goods g join goodstype t on t.typeno=g.typeno"
                                          " where g.spno='A002' and t.typename='零食'"))
                 .toInt(),
             1);

    // A kind it does not know, a key it does not know: the usage, nothing read.
    QCOMPARE(run({"import", "staff", db.dbPath(), file}).code, 2);
    // An unknown kind or an unknown --key value is a usage error with exit code 2, as it is for
    // export.
    QCOMPARE(run({"import", "goods", db.dbPath(), file, "--key", "name"}).code, 2);
}

// Each row gives an argument list and a text that standard error must contain. In failures, @DB is
// replaced by the test database path, and @TEXT by a plain text file that the test writes.
void TestAdminCli::failures_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("no command") << QStringList() << QStringLiteral("用法");
    QTest::newRow("unknown command") << QStringList{"frobnicate", "x"} << QStringLiteral("用法");
    QTest::newRow("missing file") << QStringList{"reorganise", "/nonexistent/tesjxc.db"}
                                  << QStringLiteral("数据库文件不存在");
    QTest::newRow("cost-calc, missing file")
        << QStringList{"cost-calc", "/nonexistent/tesjxc.db"} << QStringLiteral("数据库文件不存在");
    // A text file given as the database must fail to connect, with the reason in parentheses after
    // the message.
    QTest::newRow("not a database") << QStringList{"reorganise", "@TEXT"} << QStringLiteral("连接数据库库失败(");
    QTest::newRow("sell-test without a count") << QStringList{"sell-test", "@TEXT"} << QStringLiteral("用法");
    QTest::newRow("sell-test, count not a number")
        << QStringList{"sell-test", "@TEXT", "--count", "x"} << QStringLiteral("用法");
    QTest::newRow("backup into a missing folder")
        << QStringList{"backup", "@DB", "/nonexistent/dir"} << QStringLiteral("目录不正确");
    QTest::newRow("restore a text file") << QStringList{"restore", "@DB", "@TEXT"} << QStringLiteral("恢复失败(");
    QTest::newRow("restore a missing file")
        << QStringList{"restore", "@DB", "/nonexistent.bak"} << QStringLiteral("文件不存在");
    // Nothing can be created under /proc/none, so init-db has to report the failure.
    QTest::newRow("folder cannot be made")
        << QStringList{"init-db", "/proc/none/tesjxc.db"} << QStringLiteral("创建数据库失败(");
    QTest::newRow("export, range reversed")
        << QStringList{"export", "kcsumcb", "--from", "2026-02-01", "--to", "2026-01-31", "--db", "@DB"}
        << QStringLiteral("开始日期不能大于终止日期");
    // The message names the missing parent folder, /nonexistent.
    QTest::newRow("export into a missing folder")
        << QStringList{"export", "kcqry", "--from", "2026-01-01", "--to", "2026-01-31", "--out", "/nonexistent/kc.xlsx",
                       "--db",   "@DB"}
        << QStringLiteral("文件夹 /nonexistent 不存在");
}

void TestAdminCli::failures()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    QTemporaryDir dir;
    TestDb db;
    // Nothing changes: every row (either engine), and a file to the byte.
    const QString rowsBefore = TestDb::dump(TestDb::tables());
    const bool file = !TestDb::onServer();
    // The file is read after disconnecting, so it includes everything the test's connection wrote.
    // With a server engine there is no file, and dbBefore stays empty.
    const QByteArray dbBefore = [&] {
        db.dm().Disconnect();
        QFile f(db.dbPath());
        return file && f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    for (QString &a : args) {
        if (a == "@DB")
            a = db.dbPath();
        if (a == "@TEXT") {
            a = dir.path() + "/notes.txt";
            QFile f(a);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // 500 copies of an 11-byte line give 5,500 bytes of plain text: a non-empty file that
            // is neither a database nor an archive.
            f.write(QByteArray("not a shop\n").repeated(500));
        }
    }
    const Run r = run(args);
    QVERIFY(r.code != 0);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QVERIFY2(!r.err.contains("[ERROR]"), qPrintable(r.err)); // nothing raw from the libraries
    if (file) {
        QFile f(db.dbPath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        // A byte comparison catches any write, even one that leaves every row the same.
        QVERIFY(f.readAll() == dbBefore);
    }
    // Comparing every table's rows after reconnecting also covers the server engine, where no file
    // is compared.
    QVERIFY(db.dm().ConnectDatabase());
    QCOMPARE(TestDb::dump(TestDb::tables()), rowsBefore);
}

void TestAdminCli::receiptBytes()
{
    TestDb db;
    TestDb::addGoods(QStringLiteral("G1"), QStringLiteral("可乐"), 1, 3.5);
    const Session session{QStringLiteral("001"), QStringLiteral("admin")};
    RetailSale s;
    s.NewDocument(session);
    s.AddLine(QStringLiteral("G1"));
    // A sale of one G1 at 3.5 is paid with 10 in cash and saved through the same classes the till
    // uses.
    Checkout c(s.header().hjje);
    QVERIFY(c.PayCash(10));
    QVERIFY(s.SaveDocument(session, c).ok());
    // The bytes rendered in process for paper 80 are what the program must write to the --escpos
    // file.
    const QByteArray bytes80 = ReceiptBytes::Render(*Receipts::Load(s.saved().pid), 80);
    db.dm().Disconnect();

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("receipt.bin"));
    Run r = run({"receipt", db.dbPath(), s.saved().djno, "--paper", "80", "--escpos", file});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), bytes80);

    // An unknown document number exits 1 with exactly this message.
    r = run({"receipt", db.dbPath(), "999999", "--escpos", file});
    QCOMPARE(r.code, 1);
    QCOMPARE(r.err.trimmed(), QStringLiteral("零售单不存在：999999"));
    // Paper 76, and a call with neither --escpos nor --to, must both exit non-zero.
    QVERIFY(run({"receipt", db.dbPath(), s.saved().djno, "--paper", "76", "--escpos", file}).code != 0);
    QVERIFY(run({"receipt", db.dbPath(), s.saved().djno}).code != 0);

    // A printer that accepts and never answers, and a closed port: a message and a non-zero
    // exit within 5 seconds.
    QTcpServer silent;
    // This server accepts the connection and never answers. The run is given 5 seconds, so the
    // program must time out sooner; otherwise run returns -2 and the comparison with 1 fails.
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    r = run(
        {"receipt", db.dbPath(), s.saved().djno, "--to", QStringLiteral("tcp://127.0.0.1:%1").arg(silent.serverPort())},
        5000);
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.startsWith(QStringLiteral("小票打印失败(打印机 127.0.0.1:")), qPrintable(r.err));
    // The port is kept before closing, so the next run targets a port where nothing listens.
    const quint16 port = silent.serverPort();
    silent.close();
    r = run({"receipt", db.dbPath(), s.saved().djno, "--to", QStringLiteral("tcp://127.0.0.1:%1").arg(port)}, 5000);
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.startsWith(QStringLiteral("小票打印失败(无法连接打印机 127.0.0.1:")), qPrintable(r.err));
    r = run({"receipt", db.dbPath(), s.saved().djno, "--to", "lpt1"});
    QVERIFY(r.code != 0);
    QVERIFY(r.err.contains(QStringLiteral("tcp://主机:端口")));
}

void TestAdminCli::scanCodes()
{
    TestDb db;
    // Goods 00012 is priced at 25 per unit.
    TestDb::addGoods(QStringLiteral("00012"), QStringLiteral("散装糖"), 10, 25);
    db.dm().Disconnect();
    // For this 18-digit code the program reports the goods 00012, a quantity of 0.630 and an
    // amount of 0.630 × 25 = 15.75.
    Run r = run({"scan", db.dbPath(), "260001201575006306"});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QCOMPARE(r.out, QStringLiteral("商品编码：00012\n商品名称：散装糖\n数量：0.630\n单价：25.00\n金额：15.75\n"));
    // A 13-digit code that fails its check, and one whose goods are not in the table, each exit 1
    // with only their message.
    r = run({"scan", db.dbPath(), "2100012015753"});
    QCOMPARE(r.code, 1);
    QCOMPARE(r.err.trimmed(), QStringLiteral("条码校验错误"));
    r = run({"scan", db.dbPath(), "2100013015751"});
    QCOMPARE(r.code, 1);
    QCOMPARE(r.err.trimmed(), QStringLiteral("商品不存在"));
}

QTEST_GUILESS_MAIN(TestAdminCli)
#include "tst_AdminCli.moc"
