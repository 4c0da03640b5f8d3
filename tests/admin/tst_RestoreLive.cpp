// A file shop restored while other programs have it open (a till selling, a nightly job, a
// plain sqlite3 read): the restored data reach the file the program goes on writing, every
// till's sale after the restore is kept, and a restore that fails half-way changes nothing.
// A backup and a copy only read their shop, even a read-only one.

#include "BackupData.h"
#include "DBFun.h"
#include "MainDM.h"
#include "OperatorData.h"
#include "RestoreData.h"
#include "Sql.h"
#include "TestDb.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QtTest>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

namespace {

const QStringList Tables{"goods", "djm", "djd", "djsk", "bala", "member", "operator"};

// Rows read by another process (the sqlite3 shell), so nothing of this program's own locks
// on the file is touched.
QStringList shell(const QString &db, const QString &sql)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {db, sql});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

// Runs a program to its end without Qt (usable in a forked child); its exit status.
int runProgram(const QStringList &args)
{
    QList<QByteArray> bytes;
    for (const QString &a : args)
        bytes << QFile::encodeName(a);
    std::vector<char *> argv;
    for (QByteArray &b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void addShop()
{
    for (int i = 0; i < 30; ++i)
        TestDb::addGoods(QStringLiteral("S%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("商品%1").arg(i), 1 + i,
                         2.5 + i * 1.25);
    TestDb::exec("insert into member(membercode, membername, qcscore) values('M1', '张三', 0)");
}

QString backupNow(const QString &folder)
{
    QString archive;
    const CheckResult r = BackupData::Backup(folder, &archive);
    if (!r.ok())
        qWarning("%s", qPrintable(r.message));
    return archive;
}

struct Sale {
    qint64 pid;
    QString djno;
    QString hjje;
};

QList<Sale> parseSales(const QByteArray &out)
{
    QList<Sale> list;
    for (const QByteArray &line : out.split('\n')) {
        const QList<QByteArray> w = line.trimmed().split(' ');
        if (w.size() == 4 && w[0] == "saved")
            list.append({w[1].toLongLong(), QString::fromUtf8(w[2]), QString::fromUtf8(w[3])});
    }
    return list;
}

// An archive holding `file` as its one entry `name`.
bool zipAs(const QString &archive, const QString &file, const char *name)
{
    int err = 0;
    zip_t *za = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!za)
        return false;
    zip_source_t *src = zip_source_file(za, QFile::encodeName(file).constData(), 0, -1);
    if (!src || zip_file_add(za, name, src, 0) < 0) {
        zip_discard(za);
        return false;
    }
    return zip_close(za) == 0;
}

QByteArray fileHash(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                                       : QByteArray();
}

} // namespace

class TestRestoreLive : public QObject {
    Q_OBJECT
private slots:
    void tillSellsOnThroughARestore();
    void changeAfterARestoreSurvivesAKill();
    void restoreFailingHalfwayChangesNothing();
    void restoreWaitsForTillsThenRefuses();
    void olderShopWithOtherPagesIsRestored();
    void backupAndCopyOnlyReadTheirShop_data();
    void backupAndCopyOnlyReadTheirShop();
};

void TestRestoreLive::tillSellsOnThroughARestore()
{
    TestDb db;
    addShop();
    QTemporaryDir out;
    const QString archive = backupNow(out.path()); // goods and members, no sale yet
    QVERIFY(!archive.isEmpty());

    // Another till sells into the same file meanwhile, before, during and after the restore.
    QProcess till;
    till.start(QStringLiteral(JXC_ADMIN), {"sell-test", db.dbPath(), "--count", "1000000", "--seed", "5"});
    QVERIFY(till.waitForStarted());
    QByteArray printed;
    // The restore takes the shop back to no sales: the till's numbering starts again at 1.
    // Sales reported before the restore's copy may still be read after it returns, so the
    // sales after it are those from the restart on.
    auto restartAt = [](const QList<Sale> &sales) {
        qsizetype i = sales.size() - 1;
        while (i > 0 && sales[i].pid > sales[i - 1].pid)
            --i;
        return i > 0 && sales[i].pid == 1 ? i : -1;
    };
    auto sellUntil = [&](const std::function<bool(const QList<Sale> &)> &done) {
        QElapsedTimer waited;
        waited.start();
        while (!done(parseSales(printed)) && till.state() == QProcess::Running && waited.elapsed() < 60000) {
            till.waitForReadyRead(200);
            printed += till.readAllStandardOutput();
        }
    };
    sellUntil([](const QList<Sale> &sales) { return sales.size() >= 20; });
    QVERIFY2(parseSales(printed).size() >= 20, till.readAllStandardError().constData());
    const CheckResult r = RestoreData::Restore(archive, {Question::ConfirmRestore});
    QVERIFY2(r.ok(), qPrintable(r.message));
    sellUntil([&](const QList<Sale> &sales) {
        const qsizetype restart = restartAt(sales);
        return restart > 0 && sales.size() - restart >= 30;
    });
    QVERIFY2(till.state() == QProcess::Running, till.readAllStandardError().constData()); // no save failed
    till.kill();
    QVERIFY(till.waitForFinished(30000));
    printed += till.readAllStandardOutput();

    // Every sale the till reported from the restart on is in the file, whole (the kill may
    // fall between a commit and its report: that one sale may be stored unreported).
    const QList<Sale> sales = parseSales(printed);
    const qsizetype restart = restartAt(sales);
    QVERIFY2(restart > 0, "the till's numbering did not start again");
    QStringList expected;
    for (qsizetype i = restart; i < sales.size(); ++i)
        expected << QStringLiteral("%1 %2 %3").arg(sales[i].pid).arg(sales[i].djno, sales[i].hjje);
    QStringList stored =
        shell(db.dbPath(), "select pid || ' ' || djno || ' ' || printf('%.2f', hjje) from djm order by pid");
    if (stored.size() == expected.size() + 1 && stored.last().section(' ', 0, 0).toLongLong() == sales.last().pid + 1)
        stored.removeLast();
    QCOMPARE(stored, expected);
    QCOMPARE(shell(db.dbPath(), "pragma integrity_check"), QStringList{"ok"});
    QCOMPARE(shell(db.dbPath(), "select count(*) from bala b where abs(coalesce(b.lssl,0)"
                                " - (select coalesce(sum(d.sl),0) from djd d where d.spno=b.spno)) > 0.00001"),
             QStringList{"0"});
    QCOMPARE(shell(db.dbPath(), "pragma journal_mode"), QStringList{"wal"});
    // The program itself reads what the file holds.
    QCOMPARE(TestDb::value("select count(*) from djm").toLongLong(),
             shell(db.dbPath(), "select count(*) from djm").value(0).toLongLong());
}

void TestRestoreLive::changeAfterARestoreSurvivesAKill()
{
    TestDb db;
    addShop();
    QTemporaryDir out;
    const QString archive = backupNow(out.path());
    QVERIFY(!archive.isEmpty());
    TestDb::exec("delete from goods where spno='S01'");
    const QString path = db.dbPath();
    db.dm().Disconnect();

    // The program: restores, another program opens the shop (a plain read, a nightly backup),
    // an operator is added, and the program is killed.
    const pid_t program = fork();
    if (program == 0) {
        TdmMain dm(path);
        if (!dm.ConnectDatabase())
            _exit(2);
        if (!RestoreData::Restore(archive, {Question::ConfirmRestore}).ok())
            _exit(3);
        if (runProgram({"sqlite3", path, "select count(*) from goods"}) != 0 ||
            runProgram({JXC_ADMIN, "backup", path, out.path()}) != 0)
            _exit(4);
        if (!OperatorData::Add("077", "夜班", "", "").ok())
            _exit(5);
        kill(getpid(), SIGKILL);
        _exit(6);
    }
    QVERIFY(program > 0);
    int status = 0;
    QCOMPARE(waitpid(program, &status, 0), program);
    QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL,
             qPrintable(QStringLiteral("the program ended with %1").arg(WEXITSTATUS(status))));

    // What a fresh connection finds in the file.
    QCOMPARE(shell(path, "select opername from operator where operno='077'"), QStringList{"夜班"});
    QCOMPARE(shell(path, "select count(*) from goods where spno='S01'"), QStringList{"1"});
    QCOMPARE(shell(path, "pragma integrity_check"), QStringList{"ok"});
    QVERIFY(db.dm().ConnectDatabase());
}

void TestRestoreLive::restoreFailingHalfwayChangesNothing()
{
    // The archive holds a much bigger shop; the disk takes only part of it (a file may grow
    // to 256 KB once the copy starts), so the copy breaks off half-way.
    TestDb db;
    addShop();
    TestDb::exec("with recursive n(i) as (select 1 union all select i+1 from n where i<6000)"
                 " insert into goods(spno, spname, spmodal) select 'B'||i, '批量商品'||i, hex(randomblob(60)) from n");
    QTemporaryDir out;
    const QString archive = backupNow(out.path());
    QVERIFY(!archive.isEmpty());
    TestDb::exec("delete from goods where spno like 'B%'");
    TestDb::addGoods("NEW", "新商品");
    TestDb::value("pragma wal_checkpoint(truncate)");
    const QString before = TestDb::dump(Tables);

    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    bool limited = false;
    const CheckResult r = RestoreData::Restore(archive, {Question::ConfirmRestore}, [&](int p) {
        if (p >= 50 && !limited) {
            const rlimit small{256 * 1024, old.rlim_max};
            limited = setrlimit(RLIMIT_FSIZE, &small) == 0;
        }
    });
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldSignal);
    QVERIFY(limited);
    QCOMPARE(r.status, CheckResult::Refused);
    QVERIFY2(r.message.startsWith(QStringLiteral("恢复失败(读写磁盘出错")), qPrintable(r.message));

    QCOMPARE(TestDb::dump(Tables), before);
    QCOMPARE(shell(db.dbPath(), "select count(*) from goods where spno like 'B%' or spno='NEW'"), QStringList{"1"});
    QCOMPARE(shell(db.dbPath(), "pragma integrity_check"), QStringList{"ok"});
    // The program goes on working in the same file.
    TestDb::addGoods("AFTER", "之后");
    QCOMPARE(shell(db.dbPath(), "select count(*) from goods where spno='AFTER'"), QStringList{"1"});
    QString code;
    QCOMPARE(DBFun::FindGoods("AFTER", code), 1);
}

void TestRestoreLive::restoreWaitsForTillsThenRefuses()
{
    TestDb db;
    addShop();
    QTemporaryDir out;
    const QString archive = backupNow(out.path());
    QVERIFY(!archive.isEmpty());
    TestDb::addGoods("NEW", "新商品");
    const QString before = TestDb::dump(Tables);

    // Another program holds the shop's write lock for longer than a restore waits.
    QProcess other;
    other.start(QStringLiteral("sqlite3"), {db.dbPath()});
    QVERIFY(other.waitForStarted());
    other.write("begin immediate; insert into member(membercode, membername) values('HELD', '等待'); select 'held';\n");
    QVERIFY(other.waitForReadyRead(10000));
    QCOMPARE(other.readAllStandardOutput().trimmed(), QByteArray("held"));

    const CheckResult r = RestoreData::Restore(archive, {Question::ConfirmRestore});
    QCOMPARE(r.status, CheckResult::Refused);
    QCOMPARE(r.message, QStringLiteral("恢复失败(其他收银台正在保存，请稍后再试)"));
    QCOMPARE(TestDb::dump(Tables), before);

    // Its work is kept, and the next try goes through.
    other.write("commit;\n.quit\n");
    other.closeWriteChannel();
    QVERIFY(other.waitForFinished(10000));
    QCOMPARE(TestDb::value("select membername from member where membercode='HELD'").toString(), QStringLiteral("等待"));
    QVERIFY(RestoreData::Restore(archive, {Question::ConfirmRestore}).ok());
    QCOMPARE(TestDb::value("select count(*) from member where membercode='HELD'").toInt(), 0);
}

void TestRestoreLive::olderShopWithOtherPagesIsRestored()
{
    // An archive of a shop made by an earlier version, with pages of another size, and its
    // file left in WAL mode: the shop takes its data and stays as it was made.
    TestDb db;
    addShop();
    QTemporaryDir out;
    const QString image = out.filePath("image.db");
    BackupData::CopyDatabase(image);
    QCOMPARE(shell(image, "drop index ux_djm_saleid; alter table djm drop column saleid;"
                          " pragma page_size=1024; vacuum; pragma journal_mode=wal; pragma page_size"),
             (QStringList{"wal", "1024"}));
    const QString archive = out.filePath("older.bak");
    QVERIFY(zipAs(archive, image, "tesjxc.db"));
    TestDb::exec("delete from goods");

    const CheckResult r = RestoreData::Restore(archive, {Question::ConfirmRestore});
    QVERIFY2(r.ok(), qPrintable(r.message));
    QCOMPARE(TestDb::value("select count(*) from goods").toInt(), 30);
    QString code;
    QCOMPARE(DBFun::FindGoods("S07", code), 1);
    QVERIFY(TestDb::value("select count(*) from djm where saleid is null").isValid());
    QCOMPARE(shell(db.dbPath(), "pragma journal_mode"), QStringList{"wal"});
    QCOMPARE(shell(db.dbPath(), "pragma page_size"), QStringList{"4096"});
    QCOMPARE(shell(db.dbPath(), "pragma integrity_check"), QStringList{"ok"});
}

void TestRestoreLive::backupAndCopyOnlyReadTheirShop_data()
{
    QTest::addColumn<bool>("folderReadOnly");
    QTest::newRow("read-only file") << false;
    QTest::newRow("read-only file in a read-only folder") << true;
}

void TestRestoreLive::backupAndCopyOnlyReadTheirShop()
{
    QFETCH(bool, folderReadOnly);
    TestDb db;
    addShop();
    // A shop of an earlier version (no sale id yet), closed, made read-only.
    QTemporaryDir from, to;
    const QString source = from.filePath("tesjxc.db");
    BackupData::CopyDatabase(source);
    QCOMPARE(shell(source, "drop index ux_djm_saleid; alter table djm drop column saleid; pragma journal_mode=wal"),
             QStringList{"wal"});
    QFile::setPermissions(source, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    QFile::setPermissions(to.path(), QFileDevice::Permissions(0x7777));
    chmod(QFile::encodeName(to.path()).constData(), 0777);
    chmod(QFile::encodeName(from.path()).constData(), folderReadOnly ? 0555 : 0777);
    const QByteArray hash = fileHash(source);
    const QStringList filesBefore = QDir(from.path()).entryList(QDir::Files);

    // Run as a user the permissions bind (root reads and writes every file).
    auto admin = [&](const QStringList &args) {
        QProcess p;
        if (geteuid() == 0)
            p.start(QStringLiteral("setpriv"),
                    QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", JXC_ADMIN} + args);
        else
            p.start(QStringLiteral(JXC_ADMIN), args);
        p.waitForFinished(60000);
        return std::make_pair(p.exitCode(), QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()));
    };
    const auto backup = admin({"backup", source, to.path()});
    QVERIFY2(backup.first == 0, qPrintable(backup.second));
    const QString copy = to.filePath("copy.db");
    const auto copied = admin({"copy", source, copy});
    QVERIFY2(copied.first == 0, qPrintable(copied.second));

    QCOMPARE(shell(copy, "select count(*) from goods"), QStringList{"30"});
    QCOMPARE(fileHash(source), hash);
    QCOMPARE(shell(source, "select count(*) from pragma_table_info('djm') where name='saleid'"), QStringList{"0"});
    if (folderReadOnly)
        QCOMPARE(QDir(from.path()).entryList(QDir::Files), filesBefore);
    // The archive is a sound shop: it restores.
    const QStringList archives = QDir(to.path()).entryList({"*.bak"});
    QCOMPARE(archives.size(), 1);
    const CheckResult r = RestoreData::Restore(to.filePath(archives.first()), {Question::ConfirmRestore});
    QVERIFY2(r.ok(), qPrintable(r.message));
    chmod(QFile::encodeName(from.path()).constData(), 0700);
}

QTEST_GUILESS_MAIN(TestRestoreLive)
#include "tst_RestoreLive.moc"
