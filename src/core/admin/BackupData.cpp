#include "BackupData.h"

#include "Dialect.h"
#include "IniFile.h"
#include "MainDM.h"
#include "ShopCopy.h"
#include "Sql.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QTemporaryFile>
#include <sqlite3.h>
#include <zip.h>

namespace BackupData {

QString ArchiveName(const QDateTime &at)
{
    return QStringLiteral("jxc_ls_") + at.toString(QStringLiteral("yyyyMMdd_HHmmss")) + QStringLiteral(".bak");
}

QString EntryName()
{
    return QStringLiteral("tesjxc.db");
}

QString Folder()
{
    return ReadIniString(QStringLiteral("Backup"), QStringLiteral("BkDir"), QDir::homePath());
}

void RememberFolder(const QString &folder)
{
    WriteIniString(QStringLiteral("Backup"), QStringLiteral("BkDir"), folder);
}

static sqlite3 *rawHandle()
{
    const QVariant v = TdmMain::db().driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        throw DbError(QStringLiteral("数据库连接不支持在线备份"));
    sqlite3 *h = *static_cast<sqlite3 *const *>(v.constData());
    if (!h)
        throw DbError(QStringLiteral("数据库未连接"));
    return h;
}

// A shop on a server is copied, in one snapshot and checked table by table, into a shop file
// `target`, which the archive then holds as it holds a file shop's copy: one archive
// format for both engines, restorable on either.
static void copyFromServer(const QString &target, const Progress &progress)
{
    QFile::remove(target);
    const ShopCopy::Result r = ShopCopy::Copy(TdmMain::instance()->path(), target, ShopCopy::PercentProgress(progress));
    if (!r.ok)
        throw DbError(r.message);
    // Archived as a file shop's copy is: one file, no journal beside it.
    sqlite3 *h = nullptr;
    const bool ok = sqlite3_open(QFile::encodeName(target).constData(), &h) == SQLITE_OK &&
                    sqlite3_exec(h, "pragma journal_mode=delete", nullptr, nullptr, nullptr) == SQLITE_OK;
    const QString why = QString::fromUtf8(h ? sqlite3_errmsg(h) : "out of memory");
    sqlite3_close(h);
    if (!ok)
        throw DbError(why);
}

void CopyDatabase(const QString &target, const Progress &progress)
{
    if (Dialect::isPostgres()) {
        copyFromServer(target, progress);
        return;
    }
    sqlite3 *src = rawHandle();
    QFile::remove(target);
    sqlite3 *dst = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(target).constData(), &dst, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK) {
        const QString why = QString::fromUtf8(dst ? sqlite3_errmsg(dst) : "out of memory");
        sqlite3_close(dst);
        throw DbError(why);
    }
    // The copy is a scratch file until it is archived: no journal, no waiting for the disk.
    sqlite3_exec(dst, "pragma journal_mode=off; pragma synchronous=off", nullptr, nullptr, nullptr);
    QString why;
    if (sqlite3_backup *b = sqlite3_backup_init(dst, "main", src, "main")) {
        int rc;
        int waits = 0;
        do {
            // 8 MB at a time: readers and writers of other tills go on
            // between steps.
            rc = sqlite3_backup_step(b, 2048);
            const int total = sqlite3_backup_pagecount(b);
            if (progress && total > 0)
                progress(int(qint64(total - sqlite3_backup_remaining(b)) * 100 / total));
            if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
                if (++waits > 200)
                    break;
                sqlite3_sleep(50);
            }
        } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
        if (sqlite3_backup_finish(b) != SQLITE_OK || rc != SQLITE_DONE)
            why = QString::fromUtf8(sqlite3_errmsg(dst));
    } else {
        why = QString::fromUtf8(sqlite3_errmsg(dst));
    }
    if (why.isEmpty() && sqlite3_exec(dst, "pragma journal_mode=delete", nullptr, nullptr, nullptr) != SQLITE_OK)
        why = QString::fromUtf8(sqlite3_errmsg(dst));
    sqlite3_close(dst);
    if (!why.isEmpty()) {
        QFile::remove(target);
        throw DbError(why);
    }
}

namespace {
struct ZipProgress {
    const Progress *progress;
    int from;
    int span;
};

void zipProgress(zip_t *, double done, void *ud)
{
    const auto *p = static_cast<const ZipProgress *>(ud);
    if (*p->progress)
        (*p->progress)(p->from + int(done * p->span));
}

QString zipError(zip_t *za)
{
    return QString::fromUtf8(zip_strerror(za));
}

// Writes `file` as the archive's one entry `entry`; libzip writes a temporary
// file beside the archive and renames it at the end, so a failure leaves any
// earlier archive untouched.
void writeArchive(const QString &archive, const QString &file, const QString &entry, const Progress &progress)
{
    int err = 0;
    zip_t *za = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!za) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, err);
        const QString why = QString::fromUtf8(zip_error_strerror(&ze));
        zip_error_fini(&ze);
        throw DbError(why);
    }
    zip_source_t *src = zip_source_file(za, QFile::encodeName(file).constData(), 0, -1);
    if (!src) {
        const QString why = zipError(za);
        zip_discard(za);
        throw DbError(why);
    }
    const QByteArray name = entry.toUtf8();
    const zip_int64_t index = zip_file_add(za, name.constData(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        const QString why = zipError(za);
        zip_source_free(src);
        zip_discard(za);
        throw DbError(why);
    }
    // The fastest deflate: a database shrinks nearly as well and the backup takes a fraction of the time.
    zip_set_file_compression(za, zip_uint64_t(index), ZIP_CM_DEFLATE, 1);
    ZipProgress zp{&progress, 50, 50};
    zip_register_progress_callback_with_state(za, 0.01, zipProgress, nullptr, &zp);
    if (zip_close(za) < 0) {
        const QString why = zipError(za);
        zip_discard(za);
        throw DbError(why);
    }
}
} // namespace

CheckResult Backup(const QString &folder, QString *archive, const Progress &progress, const QDateTime &at)
{
    if (folder.trimmed().isEmpty())
        return CheckResult::Refuse(QStringLiteral("请选择备份文件存放的目录"), MsgKind::Refuse);
    const QFileInfo dir(folder);
    if (!dir.exists() || !dir.isDir())
        return CheckResult::Refuse(QStringLiteral("目录不正确"), MsgKind::Refuse);
    const QString path = QDir(dir.absoluteFilePath()).filePath(ArchiveName(at));
    try {
        const auto half = [&](int p) {
            if (progress)
                progress(p / 2);
        };
        // The copy is made beside the database (the same disk, never a small temporary
        // area); a server's in the backup folder, which has room for the archive.
        const QString scratch =
            Dialect::isPostgres()
                ? dir.absoluteFilePath()
                : QFileInfo(TdmMain::instance() ? TdmMain::instance()->path() : QString()).absolutePath();
        QTemporaryFile copy(QDir(scratch).filePath(QStringLiteral("tesjxc.db.backup-XXXXXX")));
        if (!copy.open())
            throw DbError(copy.errorString());
        copy.close();
        CopyDatabase(copy.fileName(), half);
        writeArchive(path, copy.fileName(), EntryName(), progress);
    } catch (const DbError &e) {
        return CheckResult::Refuse(QStringLiteral("备份失败(") + e.message() + QLatin1Char(')'), MsgKind::Error);
    }
    if (progress)
        progress(100);
    if (archive)
        *archive = path;
    return CheckResult::Done();
}

} // namespace BackupData
