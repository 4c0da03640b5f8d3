#pragma once
// Moving a whole shop between engines (a SQLite file and a PostgreSQL server, either way):
// every table copied into a new shop in one transaction and checked table by table by its
// row count and a checksum of its rows before the transaction commits: a copy that does not
// match keeps nothing. The source is only read (a read-only file is copied as it is).

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

namespace ShopCopy {

struct Result {
    bool ok = false;
    QString message;     // on failure, in the shop's words
    QStringList checked; // "goods 100000 行 校验 ab12…" per table
};

// Into a new or empty shop, or over every row of an existing one (a restore).
enum class Target { New, Replace };

// `to` is made as a new shop when it does not exist; a shop that already holds goods,
// members, vendors or documents is refused unless `target` is Replace. A server source is
// read in one snapshot, so a shop in use is copied as it stood at one moment. `progress`
// hears each table's name. `beforeCheck` is called with the target's connection inside the
// copy's transaction, after the rows are written and before they are checked.
Result Copy(const QString &from, const QString &to, const std::function<void(const QString &)> &progress = {},
            Target target = Target::New, const std::function<void(const QSqlDatabase &)> &beforeCheck = {});
// A copy's table-by-table progress as percentages from `from` to `from + span`.
std::function<void(const QString &)> PercentProgress(const std::function<void(int)> &progress, int from = 0,
                                                     int span = 100);

// The checksum of a table's rows as the copy compares them: values in a form both engines
// give alike (numbers as numbers, empty as empty), rows in a fixed order.
QString TableChecksum(const QString &connection, const QString &table, qint64 *rows);

} // namespace ShopCopy
