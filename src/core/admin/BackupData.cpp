#include "BackupData.h"

#include "Dialect.h"
#include "IniFile.h"
#include "MainDM.h"
#include "ShopCopy.h"
#include "Sql.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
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

// A shop whose rows go through statements is copied, in one snapshot and checked table by
// table, into a shop file `target`, which the archive then holds as it holds a page copy: one
// archive format for both engines, restorable on either.
static void copyRows(const QString &target, const Progress &progress)
{
    QFile::remove(target);
    const ShopCopy::Result r = ShopCopy::Copy(TdmMain::instance()->path(), target, ShopCopy::PercentProgress(progress));
    if (!r.ok)
        throw DbError(r.message);
    // Archived as a page copy is: one file, no journal beside it.
    sqlite3 *h = nullptr;
    const bool ok = sqlite3_open(QFile::encodeName(target).constData(), &h) == SQLITE_OK &&
                    sqlite3_exec(h, "pragma journal_mode=delete", nullptr, nullptr, nullptr) == SQLITE_OK;
    const int code = h ? sqlite3_errcode(h) : SQLITE_NOMEM;
    sqlite3_close(h);
    if (!ok)
        throw DbError(Dialect::fileErrorText(code));
}

QString CopyPages(sqlite3 *from, sqlite3 *to, int pagesPerStep, const Progress &progress, int waitMs)
{
    sqlite3_backup *b = sqlite3_backup_init(to, "main", from, "main");
    if (!b)
        return Dialect::fileErrorText(sqlite3_errcode(to));
    QElapsedTimer waiting;
    waiting.start();
    int rc;
    do {
        rc = sqlite3_backup_step(b, pagesPerStep);
        const int total = sqlite3_backup_pagecount(b);
        if (progress && total > 0)
            progress(int(qint64(total - sqlite3_backup_remaining(b)) * 100 / total));
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            // Another connection writes: waited for, a little at a time, within the bound.
            if (waiting.elapsed() >= waitMs)
                break;
            sqlite3_sleep(20);
        }
    } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
    // Unfinished, the destination's transaction is rolled back: it stays as it was.
    const int finished = sqlite3_backup_finish(b);
    if (rc == SQLITE_DONE && finished == SQLITE_OK)
        return QString();
    return Dialect::fileErrorText(rc == SQLITE_DONE ? finished : rc);
}

void CopyDatabase(const QString &target, const Progress &progress)
{
    const QSqlDatabase db = TdmMain::db();
    if (!Dialect::copiesPages(db)) {
        copyRows(target, progress);
        return;
    }
    sqlite3 *src = Dialect::fileHandle(db);
    QFile::remove(target);
    sqlite3 *dst = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(target).constData(), &dst, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK) {
        const int code = dst ? sqlite3_errcode(dst) : SQLITE_NOMEM;
        sqlite3_close(dst);
        throw DbError(Dialect::fileErrorText(code));
    }
    // The copy is a scratch file until it is archived: no journal, no waiting for the disk.
    sqlite3_exec(dst, "pragma journal_mode=off; pragma synchronous=off", nullptr, nullptr, nullptr);
    // 8 MB at a time: readers and writers of other tills go on between steps.
    QString why = CopyPages(src, dst, 2048, progress, 10000);
    if (why.isEmpty() && sqlite3_exec(dst, "pragma journal_mode=delete", nullptr, nullptr, nullptr) != SQLITE_OK)
        why = Dialect::fileErrorText(sqlite3_errcode(dst));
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

// A failure of the archiver in the shop's words.
QString zipErrorText(zip_error_t *e)
{
    if (zip_error_code_system(e) == ENOSPC)
        return QStringLiteral("磁盘已满");
    return QStringLiteral("无法写入备份文件");
}

QString zipError(zip_t *za)
{
    return zipErrorText(zip_get_error(za));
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
        const QString why = zipErrorText(&ze);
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
        // The copy is made in the backup folder, which has room for the archive (never a small
        // temporary area), and is written whatever the shop's own folder allows.
        QTemporaryFile copy(QDir(dir.absoluteFilePath()).filePath(QStringLiteral("tesjxc.db.backup-XXXXXX")));
        if (!copy.open())
            throw DbError(QStringLiteral("无法在备份目录中写入文件：%1").arg(dir.absoluteFilePath()));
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
