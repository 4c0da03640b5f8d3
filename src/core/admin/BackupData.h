#pragma once
// Backing up the shop database into a zip archive "jxc_ls_yyyyMMdd_HHmmss.bak"
// holding one entry, the database under its bare file name. The copy is taken
// with SQLite's online backup on the open connection, so it is consistent while
// the program (or another till) works: committed data only, the write-ahead log
// included, nothing half-written.

#include "CheckResult.h"

#include <QDateTime>
#include <QString>
#include <functional>

struct sqlite3;

namespace BackupData {

// Total progress in percent, 0 to 100.
using Progress = std::function<void(int percent)>;

// "jxc_ls_" + yyyyMMdd + "_" + HHmmss + ".bak".
QString ArchiveName(const QDateTime &at);
// The name of the single entry: the database's bare file name ("tesjxc.db").
QString EntryName();

// The backup folder remembered in jxct.ini (section Backup, key BkDir); the
// user's home folder until one is chosen.
QString Folder();
void RememberFolder(const QString &folder);

// Backs the open shop database up into `folder`. Refuses an empty folder ("请选择备份文件存放的目录")
// and one that does not exist ("目录不正确"); a failure gives "备份失败(...)". On success
// *archive is the archive's full path. An archive of the same name is replaced.
CheckResult Backup(const QString &folder, QString *archive, const Progress &progress = {},
                   const QDateTime &at = QDateTime::currentDateTime());

// A consistent copy of the open shop database into the file `target`
// (replaced), in rollback journal mode so that it stands alone; a shop on a server is
// copied into a new shop file in one snapshot and checked table by table. Raises DbError.
void CopyDatabase(const QString &target, const Progress &progress = {});

// Copies every page of the SQLite database on `from` into the one on `to` (online backup),
// `pagesPerStep` at a time (-1: all in one step, one transaction on `to`). While another
// connection holds a lock it is waited for, up to `waitMs` in all. A copy that does not finish
// leaves `to` as it was. The failure in the shop's words, else empty.
QString CopyPages(sqlite3 *from, sqlite3 *to, int pagesPerStep, const Progress &progress, int waitMs);

} // namespace BackupData
