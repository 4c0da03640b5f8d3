#include "RestoreData.h"

#include "BackupData.h"
#include "Dialect.h"
#include "MainDM.h"
#include "MyFun.h"
#include "Schema.h"
#include "ShopCopy.h"
#include "Sql.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <sqlite3.h>
#include <sys/stat.h>
#include <zip.h>

namespace RestoreData {

namespace {

struct Failed {
    QString why;
};

// The tables a database of this program holds, from the schema compiled into
// it.
QStringList shopTables()
{
    static const QStringList tables = [] {
        QStringList t;
        static const QRegularExpression re(QStringLiteral("^create table (\\w+)"),
                                           QRegularExpression::CaseInsensitiveOption);
        for (const QString &s : Schema::Statements(QStringLiteral("schema.sql"))) {
            const auto m = re.match(s);
            if (m.hasMatch())
                t << m.captured(1).toLower();
        }
        return t;
    }();
    return tables;
}

bool isBareName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QLatin1Char(':'));
}

struct Archive {
    zip_t *za = nullptr;
    ~Archive()
    {
        if (za)
            zip_discard(za);
    }
};

// Unpacks the archive's single entry into `target`; progress from 0 to `span`.
void unpackSingleEntry(const QString &archive, const QString &target, const Progress &progress, int span)
{
    Archive a;
    int err = 0;
    a.za = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
    if (!a.za)
        throw Failed{QStringLiteral("不是有效的备份文件")};
    if (zip_get_num_entries(a.za, 0) != 1)
        throw Failed{QStringLiteral("备份文件中应当只有一个数据库文件")};
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(a.za, 0, 0, &st) < 0 || !(st.valid & ZIP_STAT_NAME))
        throw Failed{QStringLiteral("不是有效的备份文件")};
    const QString name = QString::fromUtf8(st.name);
    if (!isBareName(name))
        throw Failed{QStringLiteral("备份文件中的文件名不正确：%1").arg(name)};
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(a.za, 0, 0, &opsys, &attributes) == 0 && opsys == ZIP_OPSYS_UNIX &&
        ((attributes >> 16) & S_IFMT) == S_IFLNK)
        throw Failed{QStringLiteral("备份文件中的数据库是一个链接：%1").arg(name)};
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
        throw Failed{QStringLiteral("备份文件已加密")};

    QFile out(target);
    const QString cannotWrite = QStringLiteral("无法写入解压的文件：%1").arg(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Failed{cannotWrite};
    zip_file_t *zf = zip_fopen_index(a.za, 0, 0);
    if (!zf)
        throw Failed{QStringLiteral("备份文件已损坏")};
    const qint64 total = (st.valid & ZIP_STAT_SIZE) ? qint64(st.size) : 0;
    QByteArray buf(1 << 20, Qt::Uninitialized);
    qint64 done = 0;
    QString why;
    for (;;) {
        const zip_int64_t n = zip_fread(zf, buf.data(), zip_uint64_t(buf.size()));
        if (n < 0) {
            why = QStringLiteral("备份文件已损坏");
            break;
        }
        if (n == 0)
            break;
        if (out.write(buf.constData(), n) != n) {
            why = cannotWrite;
            break;
        }
        done += n;
        if (progress && total > 0)
            progress(int(done * span / total));
    }
    zip_fclose(zf);
    out.close();
    if (why.isEmpty() && out.error() != QFileDevice::NoError)
        why = cannotWrite;
    if (!why.isEmpty())
        throw Failed{why};
}

const QString kSource = QStringLiteral("jxc-restore-source");

// The unpacked archive on a connection of its own, closed with it.
struct SourceShop {
    QSqlDatabase db;
    explicit SourceShop(const QString &file)
    {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kSource);
        db.setDatabaseName(file);
        db.open();
    }
    ~SourceShop()
    {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(kSource);
    }
};

// Runs the statements on `db`; the failure in the shop's words, else empty.
QString run(const QSqlDatabase &db, const QStringList &statements)
{
    QSqlQuery q(db);
    for (const QString &sql : statements)
        if (!q.exec(sql))
            return Dialect::fileErrorText(q.lastError().nativeErrorCode().toInt());
    return QString();
}

int pageSize(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral("pragma page_size")) && q.next() ? q.value(0).toInt() : 0;
}

// Makes the unpacked shop ready to become the shop's pages, before the shop is touched: a
// file of its own (no write-ahead log), pages of the shop's size (a shop in WAL mode takes no
// other), what an older shop lacks, a goods search index that matches its goods.
QString prepareSource(const QSqlDatabase &source, int shopPageSize)
{
    if (!source.isOpen())
        return QStringLiteral("无法打开解压的数据库");
    QString why = run(source, {QStringLiteral("pragma journal_mode=delete"), QStringLiteral("pragma synchronous=off")});
    if (why.isEmpty() && shopPageSize > 0 && pageSize(source) != shopPageSize)
        why = run(source, {QStringLiteral("pragma page_size=%1").arg(shopPageSize), QStringLiteral("vacuum")});
    if (why.isEmpty() && !TdmMain::UpgradeOlderShop(source).isEmpty())
        why = QStringLiteral("无法升级备份文件中的数据库");
    if (why.isEmpty() && !run(source, {QStringLiteral("insert into goods_fts(goods_fts) values('rebuild')")}).isEmpty())
        why = QStringLiteral("备份文件中的商品检索表已损坏");
    return why;
}

// Statements of the shop's own connection still part-way through their rows (a list not read
// to its end) are stopped: the copy needs the connection with nothing open on it.
void stopReading(sqlite3 *h)
{
    for (sqlite3_stmt *st = sqlite3_next_stmt(h, nullptr); st; st = sqlite3_next_stmt(h, st))
        if (sqlite3_stmt_busy(st))
            sqlite3_reset(st);
}

// How long a restore waits for other tills' saves before it gives up.
constexpr int kWaitForTillsMs = 10000;

} // namespace

// "恢复失败(…)": what a restore that changed nothing says.
static CheckResult fail(const QString &why)
{
    return CheckResult::Refuse(QStringLiteral("恢复失败(") + why + QLatin1Char(')'), MsgKind::Error);
}

// A shop whose rows go through statements: the unpacked shop's rows replace the shop's in one
// transaction, checked table by table before it commits; on any failure they stay as they were.
static CheckResult restoreRows(TdmMain &dm, const QString &unpacked, const Progress &progress)
{
    const ShopCopy::Result r =
        ShopCopy::Copy(unpacked, dm.path(), ShopCopy::PercentProgress(progress, 40, 60), ShopCopy::Target::Replace);
    if (!r.ok)
        return fail(r.message);
    if (progress)
        progress(100);
    return CheckResult::Done();
}

// A shop in a SQLite file: the unpacked shop's pages are written into the shop through the
// program's own connection (online backup), in one transaction: the file is never swapped
// under a connection, every other connection (another till, a nightly job) sees the restored
// data at its next read, and a till saving meanwhile waits for the copy. A copy that fails
// half-way leaves the shop as it was.
static CheckResult restorePages(const QSqlDatabase &live, const QString &unpacked, const Progress &progress)
{
    QString why;
    {
        SourceShop source(unpacked);
        why = prepareSource(source.db, pageSize(live));
        if (!why.isEmpty())
            return fail(why);
        if (progress)
            progress(50);
        sqlite3 *to = Dialect::fileHandle(live);
        stopReading(to);
        SqlQuery::ForgetPrepared();
        if (Dialect::inTransaction(live))
            return fail(QStringLiteral("数据库正在保存，请稍后再试"));
        why = BackupData::CopyPages(Dialect::fileHandle(source.db), to, -1, {}, kWaitForTillsMs);
    }
    // The connection's statements were made for the data before.
    SqlQuery::ForgetPrepared();
    if (!why.isEmpty())
        return fail(why);
    // The shop stays in WAL mode (the copy keeps it; asked again all the same), with what
    // this version of the program relies on.
    QSqlQuery q(live);
    if (!q.exec(QStringLiteral("pragma journal_mode=wal")) || !q.next() ||
        q.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
        return CheckResult::Refuse(QStringLiteral("数据已恢复，但无法打开预写日志"), MsgKind::Error);
    q.finish();
    if (!TdmMain::UpgradeOlderShop(live).isEmpty())
        return CheckResult::Refuse(QStringLiteral("数据已恢复，但无法升级数据库"), MsgKind::Error);
    if (progress)
        progress(100);
    return CheckResult::Done();
}

QString CheckShopDatabase(const QString &file)
{
    const QString unsound = QStringLiteral("备份文件中的数据库已损坏或不是本系统的数据");
    sqlite3 *h = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &h, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(h);
        return unsound;
    }
    bool failed = false;
    auto rows = [&](const char *sql) {
        QStringList out;
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) != SQLITE_OK) {
            failed = true;
            return out;
        }
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            out << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        failed = failed || rc != SQLITE_DONE;
        sqlite3_finalize(st);
        return out;
    };
    QString why;
    // A file that is not a database fails its first read; a damaged one its integrity check.
    if (rows("pragma integrity_check") != QStringList{QStringLiteral("ok")} || failed) {
        why = unsound;
    } else {
        QSet<QString> present;
        for (const QString &t : rows("select name from sqlite_master where type='table'"))
            present.insert(t.toLower());
        QStringList missing;
        for (const QString &t : shopTables())
            if (!present.contains(t) && !Schema::MadeOnOpening(t))
                missing << t;
        if (failed)
            why = unsound;
        else if (!missing.isEmpty())
            why = QStringLiteral("不是本系统的数据库，缺少表 ") + missing.mid(0, 5).join(QStringLiteral("、"));
    }
    sqlite3_close(h);
    return why;
}

CheckResult Restore(const QString &archive, const Answers &yes, const Progress &progress)
{
    const QFileInfo fi(archive);
    if (archive.isEmpty() || !fi.exists() || !fi.isFile())
        return CheckResult::Refuse(QStringLiteral("文件不存在"), MsgKind::Refuse);
    if (!yes.contains(Question::ConfirmRestore))
        return CheckResult::Ask(Question::ConfirmRestore, QStringLiteral("确认要把文件\n") + fi.absoluteFilePath() +
                                                              QStringLiteral("\n恢复到系统中吗？"));
    TdmMain *dm = TdmMain::instance();
    QSqlDatabase live;
    try {
        live = TdmMain::db();
    } catch (const DbError &) {
    }
    if (!dm || !live.isOpen())
        return fail(QStringLiteral("数据库未连接"));

    // 1. Unpacked and checked beside the shop's file (a server's shop: in the program's data
    // folder), on a real disk, never a small temporary area; the shop is not touched yet.
    const QString folder = Dialect::copiesPages(live) ? QFileInfo(live.databaseName()).absolutePath()
                                                      : QFileInfo(MyFun::DatabasePath()).absolutePath();
    QDir().mkpath(folder);
    QTemporaryDir scratch(QDir(folder).filePath(QStringLiteral("tesjxc.db.restore-XXXXXX")));
    if (!scratch.isValid())
        return fail(QStringLiteral("无法在此文件夹中解压备份文件：%1").arg(folder));
    const QString unpacked = scratch.filePath(QStringLiteral("tesjxc.db"));
    try {
        unpackSingleEntry(fi.absoluteFilePath(), unpacked, progress, 40);
    } catch (const Failed &f) {
        return fail(f.why);
    }
    if (const QString why = CheckShopDatabase(unpacked); !why.isEmpty())
        return fail(why);

    // 2. Its data into the shop, in one transaction.
    try {
        return Dialect::copiesPages(live) ? restorePages(live, unpacked, progress)
                                          : restoreRows(*dm, unpacked, progress);
    } catch (const DbError &e) {
        return fail(e.message());
    }
}

} // namespace RestoreData
