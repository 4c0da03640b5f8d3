#pragma once
// Restoring the shop database from a backup archive. Nothing is trusted: the
// archive must hold exactly one entry with a bare file name (no folder, no
// "..", no absolute path, no link), which is unpacked to a temporary file and
// must open as a sound database of this program before it replaces the current
// one. The current database is kept as a safety copy
// ("tesjxc.db.before-restore-...") until the restored one has opened; on any
// failure it is put back. The connection is open again afterwards in every
// case.

#include "CheckResult.h"

#include <QString>
#include <functional>

namespace RestoreData {

using Progress = std::function<void(int percent)>;

// Restores `archive` over the database of the running program (TdmMain). A
// missing file is refused with "文件不存在"; then asks
// Question::ConfirmRestore. Any failure gives "恢复失败(...)" with the current
// data unchanged. After a restore the goods search index is rebuilt.
CheckResult Restore(const QString &archive, const Answers &yes = {}, const Progress &progress = {});

// Why the file cannot be a database of this program (empty when it can): it
// must open, pass the integrity check and hold every table of the shop.
QString CheckShopDatabase(const QString &file);

} // namespace RestoreData
