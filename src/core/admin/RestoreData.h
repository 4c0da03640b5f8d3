#pragma once
// Restoring the shop database from a backup archive. Nothing is trusted: the
// archive must hold exactly one entry with a bare file name (no folder, no
// "..", no absolute path, no link), which is unpacked to a scratch folder and
// must open as a sound database of this program before its data replace the
// shop's, in one transaction on the program's own connection: a file shop's pages
// through SQLite's online backup (the file is never swapped, other tills go on
// with the restored data), a server's rows through ShopCopy. On any failure the
// shop's data stay as they were. The connection stays open throughout.

#include "CheckResult.h"

#include <QString>
#include <functional>

namespace RestoreData {

using Progress = std::function<void(int percent)>;

// Restores `archive` over the database of the running program (TdmMain). A
// missing file is refused with "文件不存在"; then asks
// Question::ConfirmRestore. Any failure gives "恢复失败(...)" with the current
// data unchanged; while other tills keep the shop busy longer than a restore
// waits, "恢复失败(其他收银台正在保存，请稍后再试)". The restored goods search
// index is rebuilt, and an older shop's data get what this version relies on.
CheckResult Restore(const QString &archive, const Answers &yes = {}, const Progress &progress = {});

// Why the file cannot be a database of this program (empty when it can): it
// must open, pass the integrity check and hold every table of the shop. The reason
// is in the shop's words ("备份文件中的数据库已损坏或不是本系统的数据").
QString CheckShopDatabase(const QString &file);

} // namespace RestoreData
