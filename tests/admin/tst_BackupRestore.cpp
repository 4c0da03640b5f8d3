// Backup archives and restoring them: consistent copies, and refusal of
// anything that is not a sound database of this shop, with the current data
// untouched.

#include "BackupData.h"
#include "DBFun.h"
#include "IniFile.h"
#include "MainDM.h"
#include "PgShop.h"
#include "RestoreData.h"
#include "ShopCopy.h"
#include "ShopLocation.h"
#include "Sql.h"
#include "TestDb.h"

#include <QCryptographicHash>
#include <QDir>
#include <QProcess>
#include <QtTest>
#include <sqlite3.h>
#include <sys/stat.h>
#include <zip.h>

// The tables compared before and after a restore or copy; fingerprint walks them in this order, so
// goods comes first.
static const QStringList DataTables{"goods", "djm", "djd", "member", "operator", "rolelist", "bala"};

namespace {

// One zip member; for a link the data is the path the link points at.
struct Entry {
    QByteArray name;
    QByteArray data;
    bool link = false;
};

// A zip archive of the given entries, written with libzip.
void writeZip(const QString &path, const QList<Entry> &entries)
{
    int err = 0;
    // ZIP_TRUNCATE makes each call write a fresh archive even when the file already exists.
    zip_t *za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    QVERIFY(za);
    // libzip reads buffers given to zip_source_buffer only when zip_close writes the archive, and
    // with a zero free flag it does not own them, so each entry's bytes are kept alive here until
    // then.
    QList<QByteArray> keep = {};
    for (const Entry &e : entries) {
        keep << e.data;
        zip_source_t *src = zip_source_buffer(za, keep.last().constData(), zip_uint64_t(keep.last().size()), 0);
        const zip_int64_t i = zip_file_add(za, e.name.constData(), src, ZIP_FL_ENC_UTF_8);
        QVERIFY(i >= 0);
        if (e.link)
            zip_file_set_external_attributes(za, zip_uint64_t(i), 0, ZIP_OPSYS_UNIX, (S_IFLNK | 0777u) << 16);
    }
    QCOMPARE(zip_close(za), 0);
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty bytes.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray fileHash(const QString &path)
{
    return QCryptographicHash::hash(fileBytes(path), QCryptographicHash::Sha256);
}

// Everything committed so far into the database file itself.
void checkpoint()
{
    if (TestDb::onServer())
        return;
    // Truncating the write-ahead log moves committed pages into the main file, so hashing that
    // file alone covers all committed data; a server shop has no file and is skipped.
    SqlQuery q("pragma wal_checkpoint(truncate)");
    q.exec();
}

// The shop file's bytes (a file shop's own: none for a server).
QByteArray shopFileHash(const TestDb &db)
{
    return TestDb::onServer() ? QByteArray() : fileHash(db.dbPath());
}

void addShopData()
{
    TestDb::addGoods("A01", "苹果");
    TestDb::addGoods("B02", "香蕉");
    TestDb::addDocument(1, "101", {{"A01", 3, 2.5}, {"B02", 1, 4}});
    TestDb::exec("insert into member(membercode, membername, qcscore) "
                 "values('M1', '张三', 10)");
    // The name holds a doubled quote, stored as O'Neil, so copies must carry quotes inside values
    // through unchanged.
    TestDb::exec("insert into operator(operno, opername, pwd) values('002', "
                 "'O''Neil', '')");
    TestDb::exec("insert into rolelist(operno, menuid) values('002', 1101)");
}

QStringList runTool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    // Waits up to 30 seconds; only standard output is read and split into lines with blanks
    // dropped, so a command with no output gives an empty list.
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

// A copy of the test's database as it stands, for building archives.
QByteArray databaseImage(const QString &dir)
{
    const QString copy = dir + "/image.db";
    // The copy is made through BackupData, read into memory and its file removed, so archives can
    // be built from the bytes alone.
    BackupData::CopyDatabase(copy);
    QByteArray b = fileBytes(copy);
    QFile::remove(copy);
    return b;
}

QStringList dataFolderFiles(const TestDb &db)
{
    // Only plain files, sorted by name, so two listings compare directly.
    return QDir(db.dir() + "/data").entryList(QDir::Files, QDir::Name);
}

} // namespace

class TestBackupRestore : public QObject {
    Q_OBJECT
private slots:
    void archiveNameAndFolder();
    void backupIsConsistentWhileAnotherTillWrites();
    void restoreBringsBackTheBackup();
    void restoreRefuses_data();
    void restoreRefuses();
    void restorePutsTheCurrentDatabaseBack();
    void copyIsCheckedBeforeItIsKept();
};

void TestBackupRestore::archiveNameAndFolder()
{
    TestDb db;
    // The name is jxc_ls_ plus the date as yyyyMMdd and the time as HHmmss; 3:04:05 on 2 January
    // 2026 pads to 20260102_030405.
    QCOMPARE(BackupData::ArchiveName(QDateTime(QDate(2014, 10, 12), QTime(15, 30, 45))),
             QStringLiteral("jxc_ls_20141012_153045.bak"));
    QCOMPARE(BackupData::ArchiveName(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5))),
             QStringLiteral("jxc_ls_20260102_030405.bak"));
    // Until a folder is remembered the home folder is offered; after RememberFolder both the ini
    // and Folder give the stored path unchanged.
    QCOMPARE(BackupData::Folder(), QDir::homePath());
    BackupData::RememberFolder("/srv/备份/");
    QCOMPARE(ReadIniString("Backup", "BkDir", ""), QStringLiteral("/srv/备份/"));
    QCOMPARE(BackupData::Folder(), QStringLiteral("/srv/备份/"));

    QString archive;
    // A blank folder asks for one; a missing folder and a path to a file are both refused as wrong
    // folders, and no refusal sets the archive name.
    QCOMPARE(BackupData::Backup("  ", &archive).message, QStringLiteral("请选择备份文件存放的目录"));
    QCOMPARE(BackupData::Backup(db.dir() + "/nowhere", &archive).message, QStringLiteral("目录不正确"));
    QCOMPARE(BackupData::Backup(db.dbPath(), &archive).message, QStringLiteral("目录不正确"));
    QVERIFY(archive.isEmpty());
}

void TestBackupRestore::backupIsConsistentWhileAnotherTillWrites()
{
    TestDb db;
    addShopData();
    // Another till holds a write transaction with a sale not yet committed.
    const bool server = TestDb::onServer();
    // A second connection to the same shop, standing for another till.
    QSqlDatabase other = server ? ShopLocation::Parse(db.dbPath()).addConnection("other-till")
                                : QSqlDatabase::addDatabase("QSQLITE", "other-till");
    if (!server)
        other.setDatabaseName(db.dbPath());
    QVERIFY(other.open());
    QSqlQuery write(other);
    // On SQLite "begin immediate" takes the write lock at once, so the backup runs while a writer
    // holds it with C03 not yet committed.
    QVERIFY(write.exec(server ? "begin" : "begin immediate"));
    QVERIFY(write.exec("insert into goods(spno, spname) values('C03', 'uncommitted')"));

    QTemporaryDir out;
    QList<int> steps;
    QString archive;
    const QDateTime at(QDate(2026, 3, 1), QTime(9, 0, 0));
    // A folder typed without a trailing separator.
    const CheckResult r = BackupData::Backup(
        out.path(), &archive, [&](int p) { steps << p; }, at);
    QVERIFY(write.exec("commit"));
    write.finish();
    other.close();
    // removeDatabase needs every handle on the connection gone, so the query is finished, the
    // connection closed and the handle reset first.
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase("other-till");
    QCOMPARE(r.status, CheckResult::Ok);
    QCOMPARE(archive, out.path() + "/jxc_ls_20260301_090000.bak");
    // At least three progress steps, never falling, ending at 100.
    QVERIFY(steps.size() >= 3);
    QCOMPARE(steps.last(), 100);
    QVERIFY(std::is_sorted(steps.begin(), steps.end()));

    // Common tools read it: one entry, the database under its bare name, which
    // sqlite3 opens.
    QCOMPARE(runTool("unzip", {"-Z1", archive}), QStringList{"tesjxc.db"});
    QCOMPARE(QProcess::execute("unzip", {"-q", archive, "-d", out.path() + "/x"}), 0);
    const QString inside = out.path() + "/x/tesjxc.db";
    QCOMPARE(runTool("sqlite3", {inside, "pragma integrity_check"}), QStringList{"ok"});
    // Only committed goods are there; the other till's C03 is not.
    QCOMPARE(runTool("sqlite3", {inside, "select spno from goods order by spno"}), (QStringList{"A01", "B02"}));
    // The copy uses the delete journal mode, so it stands alone without a write-ahead log file
    // beside it.
    QCOMPARE(runTool("sqlite3", {inside, "pragma journal_mode"}), QStringList{"delete"});
    QVERIFY(RestoreData::CheckShopDatabase(inside).isEmpty());
    // No copy left behind beside the database.
    for (const QString &f : dataFolderFiles(db))
        QVERIFY2(!f.contains("backup"), qPrintable(f));

    // A second backup in the same second replaces the first.
    QCOMPARE(BackupData::Backup(out.path() + "/", &archive, {}, at).status, CheckResult::Ok);
    QCOMPARE(QDir(out.path()).entryList({"*.bak"}).size(), 1);
    QCOMPARE(runTool("sqlite3", {inside, "select count(*) from goods"}), QStringList{"2"});
}

void TestBackupRestore::restoreBringsBackTheBackup()
{
    TestDb db;
    addShopData();
    QTemporaryDir out;
    QString archive;
    QCOMPARE(BackupData::Backup(out.path(), &archive).status, CheckResult::Ok);
    const QString atBackup = TestDb::dump(DataTables);

    // Work goes on after the backup, then the shop goes back to it.
    TestDb::exec("delete from goods where spno='A01'");
    TestDb::addGoods("Z99", "西瓜");
    TestDb::exec("update member set qcscore=99");
    QVERIFY(TestDb::dump(DataTables) != atBackup);

    // Without an answer Restore only asks, returning the confirmation text; passing ConfirmRestore
    // answers it and the restore runs.
    const CheckResult ask = RestoreData::Restore(archive);
    QVERIFY(ask.asking());
    QCOMPARE(ask.message, QStringLiteral("确认要把文件\n") + archive + QStringLiteral("\n恢复到系统中吗？"));
    QList<int> steps;
    const CheckResult r = RestoreData::Restore(archive, {Question::ConfirmRestore}, [&](int p) { steps << p; });
    QCOMPARE(r.status, CheckResult::Ok);
    QCOMPARE(steps.last(), 100);
    QVERIFY(db.dm().isConnected());
    // Every compared table matches the dump taken at backup time, undoing the delete, the new
    // goods and the score change.
    QCOMPARE(TestDb::dump(DataTables), atBackup);
    // The goods search index follows the restored goods.
    QString code;
    // A01 is found again and Z99 no longer is, so the search index was rebuilt from the restored
    // goods.
    QCOMPARE(DBFun::FindGoods("A01", code), 1);
    QCOMPARE(DBFun::FindGoods("Z99", code), 0);
    // Neither the safety copy nor the unpacked file stays behind.
    for (const QString &f : dataFolderFiles(db))
        QVERIFY2(f.startsWith("tesjxc.db") && !f.contains("restore"), qPrintable(f));
}

void TestBackupRestore::restoreRefuses_data()
{
    // Each row pairs an archive kind, built in restoreRefuses, with text the refusal must contain;
    // an empty reason matches any message, so those rows check only the message's form.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("not a zip") << "garbage"
                               << "不是有效的备份文件";
    QTest::newRow("parent folder") << "../tesjxc.db"
                                   << "文件名不正确";
    QTest::newRow("absolute path") << "/tmp/tesjxc.db"
                                   << "文件名不正确";
    QTest::newRow("inside a folder") << "data/tesjxc.db"
                                     << "文件名不正确";
    QTest::newRow("backslash") << "..\\tesjxc.db"
                               << "文件名不正确";
    // A member marked as a symbolic link is refused whatever it points at.
    QTest::newRow("link") << "link"
                          << "链接";
    // A second member, an ini file, beside a sound database.
    QTest::newRow("two entries") << "two"
                                 << "只有一个数据库文件";
    QTest::newRow("empty archive") << "none"
                                   << "";
    QTest::newRow("text named tesjxc.db") << "text"
                                          << "备份文件中的数据库已损坏或不是本系统的数据";
    QTest::newRow("another program's database") << "foreign"
                                                << "不是本系统的数据库";
    QTest::newRow("corrupt database") << "corrupt"
                                      << "备份文件中的数据库已损坏或不是本系统的数据";
    QTest::newRow("missing file") << "missing"
                                  << "";
}

void TestBackupRestore::restoreRefuses()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    TestDb db;
    addShopData();
    QTemporaryDir out;
    // The name follows the archive pattern, so only the contents can cause a refusal; for
    // "missing" nothing is written here.
    const QString archive = out.path() + "/jxc_ls_20260101_000000.bak";
    // A sound copy of the shop, for the kinds that need a real database inside.
    const QByteArray image = databaseImage(out.path());

    if (kind == "garbage") {
        QFile f(archive);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Starts with the zip local header signature but has no valid structure behind it.
        f.write("PK\x03\x04 this is not really a zip archive");
    } else if (kind == "link") {
        writeZip(archive, {{"tesjxc.db", "/etc/passwd", true}});
    } else if (kind == "two") {
        writeZip(archive, {{"tesjxc.db", image}, {"jxct.ini", "[Backup]\n"}});
    } else if (kind == "none") {
        QFile f(archive); // an empty zip: only the end of the central directory
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The 4-byte end-of-central-directory signature plus 18 zero bytes make the 22-byte record
        // of a zip with no entries.
        f.write(QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'));
    } else if (kind == "text") {
        writeZip(archive, {{"tesjxc.db", QByteArray("这不是数据库\n").repeated(500)}});
    } else if (kind == "foreign") {
        const QString other = out.path() + "/other.db";
        // A valid SQLite database made by the sqlite3 tool, with none of the shop's tables.
        runTool("sqlite3", {other, "create table notes(id integer primary key, "
                                   "body text); insert into notes values(1,'x')"});
        writeZip(archive, {{"tesjxc.db", fileBytes(other)}});
    } else if (kind == "corrupt") {
        QByteArray bad = image;
        // Every seventh byte from offset 4196 on is overwritten, leaving the start of the file,
        // the 100-byte SQLite header included, intact, so only checks of the contents can find the
        // damage.
        for (int i = 4096 + 100; i < bad.size(); i += 7)
            bad[i] = char(0xA5);
        writeZip(archive, {{"tesjxc.db", bad}});
    } else if (kind != "missing") {
        // The path kinds store the real database under an unsafe or nested member name.
        writeZip(archive, {{kind.toUtf8(), image}});
    }

    // Committed data is moved into the file first, so the hash taken after the restore matches
    // this one only if the restore wrote nothing.
    checkpoint();
    const QByteArray before = shopFileHash(db);
    const QString dataBefore = TestDb::dump(DataTables);
    const QStringList filesBefore = dataFolderFiles(db);

    const CheckResult r = RestoreData::Restore(archive, {Question::ConfirmRestore});
    // Every kind is refused; a missing file gets its own message, the rest the 恢复失败(…) form.
    QCOMPARE(r.status, CheckResult::Refused);
    if (kind == "missing")
        QCOMPARE(r.message, QStringLiteral("文件不存在"));
    else
        QVERIFY2(r.message.startsWith(QStringLiteral("恢复失败(")) && r.message.endsWith(')'), qPrintable(r.message));
    QVERIFY2(r.message.contains(reason), qPrintable(r.message));
    // In the shop's own words, whatever the libraries said ("file is not a database").
    if (QStringList{"garbage", "two", "none", "text", "corrupt", "missing"}.contains(kind))
        QVERIFY2(!r.message.contains(QRegularExpression("[A-Za-z]{3}")), qPrintable(r.message));

    // The shop stays connected with the same rows, the same file bytes after a checkpoint and the
    // same files in its data folder.
    QVERIFY(db.dm().isConnected());
    QCOMPARE(TestDb::dump(DataTables), dataBefore);
    checkpoint();
    QCOMPARE(shopFileHash(db), before);
    QCOMPARE(dataFolderFiles(db), filesBefore);
}

void TestBackupRestore::restorePutsTheCurrentDatabaseBack()
{
    // A database that passes the checks but cannot serve the program: its goods
    // search index is gone, so the rebuild after opening fails. (On a server the restore
    // copies the rows in one transaction: a write that fails half-way leaves them all.)
    TestDb db;
    addShopData();
    if (TestDb::onServer()) {
        QTemporaryDir out;
        QString archive;
        QCOMPARE(BackupData::Backup(out.path(), &archive).status, CheckResult::Ok);
        TestDb::addGoods("NEW", "新商品");
        const QString dataBefore = TestDb::dump(DataTables);
        // Inserts into member fail with the given message during the restore.
        TestDb::failWhen("full", "before insert on member", "磁盘已满");
        const CheckResult r = RestoreData::Restore(archive, {Question::ConfirmRestore});
        QCOMPARE(r.status, CheckResult::Refused);
        QVERIFY2(r.message.startsWith(QStringLiteral("恢复失败(")) && r.message.contains("磁盘已满"),
                 qPrintable(r.message));
        // The NEW goods row added after the backup is still there, so the failed copy left every
        // table as it was.
        QCOMPARE(TestDb::dump(DataTables), dataBefore);
        return;
    }
    QTemporaryDir out;
    const QString image = out.path() + "/image.db";
    BackupData::CopyDatabase(image);
    // The copy loses its goods search table, its triggers and its goods rows, so it still opens
    // but the index rebuild after opening fails.
    runTool("sqlite3", {image, "drop trigger goods_fts_ai; drop trigger "
                               "goods_fts_ad; drop trigger goods_fts_au;"
                               " drop table goods_fts; delete from goods;"});
    const QString archive = out.path() + "/broken.bak";
    writeZip(archive, {{"tesjxc.db", fileBytes(image)}});

    TestDb::addGoods("NEW", "新商品");
    const QString dataBefore = TestDb::dump(DataTables);
    const CheckResult r = RestoreData::Restore(archive, {Question::ConfirmRestore});
    QCOMPARE(r.status, CheckResult::Refused);
    QVERIFY2(r.message.startsWith(QStringLiteral("恢复失败(")) && r.message.contains(QStringLiteral("商品检索表")),
             qPrintable(r.message));
    QVERIFY(db.dm().isConnected());
    QCOMPARE(TestDb::dump(DataTables), dataBefore);
    // The current shop's search index still finds NEW, so the shop came back with its index.
    QCOMPARE(TestDb::value("select count(*) from goods_fts where goods_fts match 'NEW'").toInt(), 1);
    for (const QString &f : dataFolderFiles(db))
        QVERIFY2(!f.contains("restore"), qPrintable(f));
}

void TestBackupRestore::copyIsCheckedBeforeItIsKept()
{
    // A copy whose rows do not match the source's (one value spoilt in the target after the
    // rows were written) keeps nothing: a new shop stays empty and takes the next copy, an
    // existing shop keeps its rows. On a server as in a file.
    TestDb db;
    addShopData();
    QTemporaryDir out;
    const QString source = out.path() + "/source.db";
    BackupData::CopyDatabase(source);
    const bool server = TestDb::onServer();
    // On a server the new shop is an empty database made for the test and dropped at the end; for
    // files it is a path not yet created.
    const QString emptyName = server ? PgShop::NewDatabase() : QString();
    const QString empty = server ? PgShop::locationOf(emptyName) : out.path() + "/new.db";
    QString existing = db.dbPath();
    if (!server) { // a second file shop; the program's own is restored through its pages
        existing = out.path() + "/existing.db";
        QVERIFY(QFile::copy(source, existing));
        // Renaming B02 makes this shop differ from the source, so a replace that kept source rows
        // would change its fingerprint.
        QCOMPARE(runTool("sqlite3", {existing, "update goods set spname='别的' where spno='B02'"}), QStringList{});
    }
    auto fingerprint = [](const QString &location) {
        QStringList sums;
        // Open returns an empty string on success; a failure yields an empty list.
        if (!TdmMain::Open(location, "fingerprint", TdmMain::Access::ReadOnly).isEmpty())
            return sums;
        for (const QString &t : DataTables) {
            qint64 rows = 0;
            // One checksum and row count per table, in DataTables order.
            const QString sum = ShopCopy::TableChecksum("fingerprint", t, &rows);
            sums << sum + ":" + QString::number(rows);
        }
        // The connection is closed and removed so the next call can reuse the name.
        QSqlDatabase::database("fingerprint", false).close();
        QSqlDatabase::removeDatabase("fingerprint");
        return sums;
    };
    const QStringList existingBefore = fingerprint(existing);
    QVERIFY(!existingBefore.isEmpty());
    // Runs on the target after the rows are written, spoiling one goods value so the check after
    // copying must find goods differing.
    auto spoil = [](const QSqlDatabase &target) {
        QSqlQuery q(target);
        QVERIFY(q.exec("update goods set spname='坏了' where spno='A01'"));
    };

    // New copies into the empty shop, Replace over the existing one; both must fail and report no
    // checked tables.
    for (const auto target : {ShopCopy::Target::New, ShopCopy::Target::Replace}) {
        const QString to = target == ShopCopy::Target::New ? empty : existing;
        const ShopCopy::Result r = ShopCopy::Copy(source, to, {}, target, spoil);
        QVERIFY(!r.ok);
        QVERIFY2(r.message.startsWith(QStringLiteral("复制后核对不符：goods")), qPrintable(r.message));
        QVERIFY(r.checked.isEmpty());
    }
    QCOMPARE(fingerprint(existing), existingBefore);
    const QStringList emptied = fingerprint(empty);
    // goods comes first in DataTables, and ":0" shows the failed copy left the new shop with no
    // goods.
    QVERIFY(emptied.first().endsWith(":0")); // no goods
    // The same target then takes an unspoilt copy and matches the source table by table.
    const ShopCopy::Result again = ShopCopy::Copy(source, empty);
    QVERIFY2(again.ok, qPrintable(again.message));
    QCOMPARE(fingerprint(empty), fingerprint(source));
    if (server)
        PgShop::Drop(emptyName);
}

QTEST_GUILESS_MAIN(TestBackupRestore)
#include "tst_BackupRestore.moc"
