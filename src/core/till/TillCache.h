#pragma once
// A till of a shop on a server keeps its own SQLite file beside jxct.ini, "till-ID.db": a copy
// of what selling needs (goods, categories, brands, member types, members with their points,
// payment methods, the till's buttons, operators and rights, parameters, scale rules), and the
// outbox of sales made while the server was away. The file is a shop of its own kind, so the
// till's screens and the sale's save work on it unchanged.
//
// The server keeps a log of changed rows (tilllog, by transaction id) for goods and members,
// so a refresh after one price change moves only that row; the small tables are compared whole.

#include <QDateTime>
#include <QList>
#include <QString>

namespace TillCache {

// [Till] Id of jxct.ini; "T01" when none is set.
QString TillId();
// The till's file: "till-ID.db" beside jxct.ini. Refuses an id that is not letters, digits,
// "-" or "_" (it names a file).
QString FilePath(const QString &tillId, QString *why = nullptr);
// Opens the till's file under `connection` (made when missing); the reason when it cannot.
QString Open(const QString &tillId, const QString &connection);
// The tables copied from the server, in the order they are refreshed.
QStringList Tables();

struct Refreshed {
    int written = 0; // rows added or changed
    int removed = 0;
    bool whole = false; // every table compared whole (a first fill, or a log that cannot tell)
};
// Brings the copy on `cacheConnection` level with the server on `serverConnection` (both open,
// added in this thread). Raises DbError; a failure leaves the copy as it was.
Refreshed Refresh(const QString &serverConnection, const QString &cacheConnection);
// When the copy was last brought level with the server; invalid when never.
QDateTime RefreshedAt(const QString &cacheConnection);

// What a server needs so tills can follow its changes (the log and its triggers); made once, on
// a server only. The reason when it cannot, else empty.
QString PrepareServer(const QString &serverConnection);

// ---- the outbox ------------------------------------------------------------------------------
struct OutboxRow {
    qint64 seq = 0;
    QString saleid;
    qint64 pid = 0; // the sale in the till's file
    QString tempno; // the provisional number its receipt shows
    double hjje = 0;
    QString made;
    QString reason; // empty: waiting to be handed over; else why the server refused it
};
// Every sale in the outbox, oldest first (on the connection in use).
QList<OutboxRow> Outbox();
// Sales waiting to be handed over (not refused), and the refused ones.
int Waiting();
int Refused();
// The next provisional number, "T01-离线-000123", counted in the till's file (never used twice).
QString TakeProvisionalNo(const QString &tillId);
QString NextProvisionalNo(const QString &tillId);

} // namespace TillCache
