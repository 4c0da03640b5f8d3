#pragma once
// The few places where SQLite and PostgreSQL differ.

#include "DBFun.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariant>

struct ShopLocation;
struct sqlite3;
class DbError;

namespace Dialect {
// The shop lives on a PostgreSQL server (else in a SQLite file).
bool isPostgres(const QSqlDatabase &db);
bool isPostgres(); // of the shop's connection
// A statement as the shop's engine takes it (every statement passes through here).
QString adapt(const QString &sql);
// Statement that opens a write transaction (on the shop's connection, or on `db`).
QString beginWrite();
QString beginWrite(const QSqlDatabase &db);
// Statement that opens a read-only transaction in which every table is read as it stood at
// one moment, whatever other tills write meanwhile.
QString beginSnapshot(const QSqlDatabase &db);
// Statement that empties `table` (one of the program's own) inside a transaction: a server
// drops the rows whole instead of row by row (undone by a rollback all the same).
QString emptyTable(const QSqlDatabase &db, const QString &table);
// Statement to run after many rows were loaded at once (a server plans by its statistics);
// empty when there is none.
QString afterBulkLoad(const QSqlDatabase &db);
// The condition "column contains the typed text bound as :t" (LikeContains), without
// regard to letter case, in the form the engine's goods search indexes serve.
QString containsText(const QString &column);
// A further condition that narrows a goods search for `text` through a file's full-text
// index (binds :fts); empty where the condition of containsText is served by an index
// itself (a server's trigram indexes) or the text is too short for the index.
QString goodsIndexFilter(const QString &text, QVariantMap &params);
// Day part (yyyy-MM-dd, as text) of a date column.
QString dayOf(const QString &column);
// Month part (yyyy-MM, as text) of a date column.
QString monthOf(const QString &column);
QString monthOf(const QString &column, bool postgres);
// The columns that hold a date and time: a file keeps the text "yyyy-MM-dd HH:mm:ss", a server
// a timestamp(0) (birthday and every column whose name ends in "date").
bool isDateColumn(const QString &name);
// A value as the program reads it from either engine: a server's timestamp becomes the date
// text a file keeps ("yyyy-MM-dd HH:mm:ss"); everything else stays as it is.
QVariant readValue(const QVariant &v);
// The condition "the values of expressions `a` and `b` differ", letter case and NULL counting
// (codes and names compare without case otherwise).
QString valuesDiffer(const QString &a, const QString &b);
// The greatest of several expressions (SQLite's many-argument max, PostgreSQL's greatest).
QString greatest(const QStringList &expressions);
QString greatest(const QStringList &expressions, bool postgres);
// A save that failed only because other tills held the rows it needed (a lock wait that
// ran out, a serialisation failure) may be tried again, up to saveAttempts() in all.
// SQLite already waits for its lock (busy timeout), so there it is tried once.
bool mayRetry(const QString &errorCode);
// The server itself refused the statement: its five-character SQLSTATE, outside the classes of
// a connection that broke, the operator, or the server's resources (08, 53, 57, 58). A failure
// without one (the connection broke mid-statement) is not a refusal.
bool refusedByServer(const QString &errorCode);
int saveAttempts();
// Restarts the auto-number (pid) of `table`, one of the program's own tables, at 1, as part of
// the open transaction (a server's ALTER … RESTART is undone by a rollback, its setval is not).
void restartCounter(const QString &table);
// The same for the ids of documents and held sales (a file keeps them in djparams).
void restartDocumentIds();
// The next id of the kind `ids`, inside the open transaction, never at or below an id stored
// in its tables: a server's sequence (no row stays locked until the commit, so the saves of
// several tills overlap; a rolled-back save leaves a gap), a file's counter row of djparams
// (added when missing).
qint64 takeId(const IdCounter &ids);
// Statements that bring the id counters of the shop on `db` level with its stored ids (after
// a copy): a server's identity columns and document id sequences; none for a file, whose
// counters follow the stored ids by themselves. Raises DbError.
QStringList levelIdCounters(const QSqlDatabase &db);
// Statement that returns a row when the table named :v exists.
QString tableExists();
// A working table of this connection alone (dropped with it), made when missing and emptied:
// `columns` as a file declares them ("spno text collate nocase primary key, cbsl real"), which a
// server takes in its own types (citext, numeric, bigint). A server makes it outside any
// transaction: call it before one begins.
void scratchTable(const QString &name, const QString &columns);
// The condition "any of `columns` contains :t" (containsText of each), made once per engine.
const QString &containsAnyText(const QStringList &columns);

// ---- the connection ----------------------------------------------------------------------
// Opens the shop at `location` under `connection`: the engine's own checks that it is a shop of
// this program, and its settings for the run (a file's journal and lock wait, a server's lock
// wait). The reason in the shop's words when it fails, else empty; the connection then stays
// added (the caller removes it).
QString openShop(const ShopLocation &location, const QString &connection, bool readOnly = false);
// Every statement on a server connection is prepared once and kept for the next use (a server
// prepares in a round trip of its own), as on a connection other than the shop's own (a till's
// file, which runs the same few statements for every sale); the shop's file prepares each time.
bool keepsStatementsPrepared();
// Results are read row by row as they come (forward only); a server's driver drops a streamed
// result when another statement runs meanwhile, so there the whole result is fetched at once.
bool streamsResults();
// The text of a failed statement as the shop reads it: the database's own words without a
// server's severity and position lines; a full disk said so in the shop's words.
QString errorText(const QSqlError &e);
// The words for a disk without room for the shop's data.
QString diskFullText();
// The server went away under the connection (it answers no more); a new one is needed.
bool connectionLost(const QSqlDatabase &db);
// True while a transaction is open on the connection (asked of the engine itself, so a
// transaction begun by any statement counts). Raises DbError for an engine it cannot ask.
bool inTransaction(const QSqlDatabase &db);

// ---- locking a stored row before a change (document editor, held sales) ----
// What ends a select that locks the rows it reads until the commit (" for update" on a
// server); empty for a file, whose write transaction already holds the whole database.
QString lockForChange();

// --- Whole-shop copies (backup, restore) ---
// The shop on `db` is copied whole as its file's pages (SQLite's online backup on the
// connection's own handle); otherwise its rows go through statements (ShopCopy).
bool copiesPages(const QSqlDatabase &db);
// The SQLite handle of a connection that copiesPages. Raises DbError for one that does not,
// or is closed.
sqlite3 *fileHandle(const QSqlDatabase &db);
// A SQLite result code in the shop's words ("磁盘已满", "其他收银台正在保存，请稍后再试").
QString fileErrorText(int code);
// A statement stepped on a file's own handle that failed with `code`: a full disk, a disk error
// or another till's lock in the shop's words, anything else in SQLite's own.
DbError fileStatementError(sqlite3 *file, int code);
} // namespace Dialect
