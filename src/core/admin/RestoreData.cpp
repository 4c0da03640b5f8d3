#include "RestoreData.h"

#include "Dialect.h"
#include "MainDM.h"
#include "MyFun.h"
#include "Schema.h"
#include "ShopCopy.h"
#include "Sql.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTemporaryFile>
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
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Failed{out.errorString()};
    zip_file_t *zf = zip_fopen_index(a.za, 0, 0);
    if (!zf)
        throw Failed{QString::fromUtf8(zip_strerror(a.za))};
    const qint64 total = (st.valid & ZIP_STAT_SIZE) ? qint64(st.size) : 0;
    QByteArray buf(1 << 20, Qt::Uninitialized);
    qint64 done = 0;
    QString why;
    for (;;) {
        const zip_int64_t n = zip_fread(zf, buf.data(), zip_uint64_t(buf.size()));
        if (n < 0) {
            why = QStringLiteral("备份文件已损坏(%1)").arg(QString::fromUtf8(zip_file_strerror(zf)));
            break;
        }
        if (n == 0)
            break;
        if (out.write(buf.constData(), n) != n) {
            why = out.errorString();
            break;
        }
        done += n;
        if (progress && total > 0)
            progress(int(done * span / total));
    }
    zip_fclose(zf);
    out.close();
    if (why.isEmpty() && out.error() != QFileDevice::NoError)
        why = out.errorString();
    if (!why.isEmpty())
        throw Failed{why};
}

QString safetyName(const QString &dbPath)
{
    QString base = dbPath + QStringLiteral(".before-restore-") +
                   QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"));
    QString name = base;
    for (int i = 2; QFileInfo::exists(name); ++i)
        name = base + QLatin1Char('_') + QString::number(i);
    return name;
}

const QStringList sideFiles{QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")};

// Moves a database and the files that go with it; false when the database
// itself would not move.
bool moveDatabase(const QString &from, const QString &to)
{
    if (!QFile::rename(from, to))
        return false;
    for (const QString &s : sideFiles)
        if (QFileInfo::exists(from + s)) {
            QFile::remove(to + s);
            QFile::rename(from + s, to + s);
        }
    return true;
}

void removeDatabase(const QString &path)
{
    QFile::remove(path);
    for (const QString &s : sideFiles)
        QFile::remove(path + s);
}

// Opens the restored database on the program's connection and rebuilds the
// goods search index; the reason when it cannot.
QString openRestored(TdmMain &dm)
{
    if (!dm.ConnectDatabase())
        return dm.connectError();
    try {
        SqlQuery::run(QStringLiteral("insert into goods_fts(goods_fts) values('rebuild')"));
    } catch (const DbError &e) {
        return e.message();
    }
    return QString();
}

} // namespace

// "恢复失败(…)": what a restore that changed nothing says.
static CheckResult fail(const QString &why)
{
    return CheckResult::Refuse(QStringLiteral("恢复失败(") + why + QLatin1Char(')'), MsgKind::Error);
}

// A shop on a server: the archive's shop file is unpacked and checked as for a file shop, then
// its rows replace the server's in one transaction, checked table by table; on any failure
// the server's rows stay as they were.
static CheckResult restoreOnServer(TdmMain &dm, const QString &archive, const Progress &progress)
{
    // Unpacked in the program's data folder (a real disk, never a small temporary area).
    const QString dataDir = QFileInfo(MyFun::DatabasePath()).absolutePath();
    QDir().mkpath(dataDir);
    QTemporaryDir scratch(QDir(dataDir).filePath(QStringLiteral("tesjxc.db.restore-XXXXXX")));
    if (!scratch.isValid())
        return fail(scratch.errorString());
    const QString unpacked = scratch.filePath(QStringLiteral("tesjxc.db"));
    try {
        unpackSingleEntry(archive, unpacked, progress, 40);
    } catch (const Failed &f) {
        return fail(f.why);
    }
    if (const QString why = CheckShopDatabase(unpacked); !why.isEmpty())
        return fail(why);
    const ShopCopy::Result r =
        ShopCopy::Copy(unpacked, dm.path(), ShopCopy::PercentProgress(progress, 40, 60), ShopCopy::Target::Replace);
    if (!r.ok)
        return fail(r.message);
    if (progress)
        progress(100);
    return CheckResult::Done();
}

QString CheckShopDatabase(const QString &file)
{
    sqlite3 *h = nullptr;
    QString why;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &h, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        why = QString::fromUtf8(h ? sqlite3_errmsg(h) : "out of memory");
        sqlite3_close(h);
        return why;
    }
    auto rows = [&](const char *sql) {
        QStringList out;
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) != SQLITE_OK) {
            why = QString::fromUtf8(sqlite3_errmsg(h));
            return out;
        }
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            out << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        if (rc != SQLITE_DONE)
            why = QString::fromUtf8(sqlite3_errmsg(h));
        sqlite3_finalize(st);
        return out;
    };
    const QStringList check = rows("pragma integrity_check");
    if (why.isEmpty() && check != QStringList{QStringLiteral("ok")})
        why = QStringLiteral("数据库已损坏：") + check.mid(0, 3).join(QStringLiteral("；"));
    if (why.isEmpty()) {
        QSet<QString> present;
        for (const QString &t : rows("select name from sqlite_master where type='table'"))
            present.insert(t.toLower());
        QStringList missing;
        for (const QString &t : shopTables())
            if (!present.contains(t) && !Schema::MadeOnOpening(t))
                missing << t;
        if (why.isEmpty() && !missing.isEmpty())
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
    if (!dm)
        return fail(QStringLiteral("数据库未连接"));
    if (Dialect::isPostgres())
        return restoreOnServer(*dm, fi.absoluteFilePath(), progress);
    const QString dbPath = QFileInfo(dm->path()).absoluteFilePath();
    const QString dataDir = QFileInfo(dbPath).absolutePath();
    auto report = [&](int p) {
        if (progress)
            progress(p);
    };

    // 1. Unpack and check beside the database; the current data are not touched
    // yet.
    QTemporaryFile unpacked(QDir(dataDir).filePath(QStringLiteral("tesjxc.db.restore-XXXXXX")));
    if (!unpacked.open())
        return fail(unpacked.errorString());
    unpacked.close();
    try {
        unpackSingleEntry(fi.absoluteFilePath(), unpacked.fileName(), progress, 80);
    } catch (const Failed &f) {
        return fail(f.why);
    }
    if (const QString why = CheckShopDatabase(unpacked.fileName()); !why.isEmpty())
        return fail(why);
    report(90);

    // 2. Swap, keeping the current database until the restored one has opened.
    const QFile::Permissions perms = QFile::permissions(dbPath);
    dm->Disconnect();
    const QString safety = safetyName(dbPath);
    const bool hadCurrent = QFileInfo::exists(dbPath);
    if (hadCurrent && !moveDatabase(dbPath, safety)) {
        dm->ConnectDatabase();
        return fail(QStringLiteral("无法保留当前数据库"));
    }
    QString why;
    if (!QFile::rename(unpacked.fileName(), dbPath)) {
        why = QStringLiteral("无法写入数据库文件：%1").arg(dbPath);
    } else {
        unpacked.setAutoRemove(false);
        if (hadCurrent)
            QFile::setPermissions(dbPath, perms);
        why = openRestored(*dm);
    }
    if (why.isEmpty()) {
        if (hadCurrent)
            removeDatabase(safety);
        report(100);
        return CheckResult::Done();
    }

    // 3. Put the current database back.
    dm->Disconnect();
    removeDatabase(dbPath);
    if (hadCurrent && !moveDatabase(safety, dbPath))
        why += QStringLiteral("；当前数据库保存在 ") + safety;
    dm->ConnectDatabase();
    return fail(why);
}

} // namespace RestoreData
