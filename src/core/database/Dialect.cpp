#include "Dialect.h"

#include "DBFun.h"
#include "Deadline.h"
#include "MainDM.h"
#include "MyFun.h"
#include "ShopLocation.h"
#include "Sql.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStorageInfo>
#include <QUrl>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace Dialect {

bool isPostgres(const QSqlDatabase &db)
{
    return db.isValid() && db.driverName() == QLatin1String("QPSQL");
}

bool isPostgres()
{
    // Asked by every statement: the engine of the connection in use, known since it was chosen.
    return TdmMain::currentOnServer();
}

QString adapt(const QString &sql)
{
    if (!isPostgres())
        return sql;
    // SQLite's "cross join … on" only fixes the join order for its planner.
    QString out = sql;
    out.replace(QLatin1String(" cross join "), QLatin1String(" join "));
    // A file's codes and names compare without letter case by "collate nocase"; a server's
    // citext columns already do.
    out.replace(QLatin1String(" collate nocase"), QString(), Qt::CaseInsensitive);
    return out;
}

QString beginWrite()
{
    // SQLite: take the write lock at once, so a transaction never fails half-way for a lock.
    // PostgreSQL locks rows as they are written; a wait that runs out is tried again.
    return isPostgres() ? QStringLiteral("begin") : QStringLiteral("begin immediate");
}

QString beginWrite(const QSqlDatabase &db)
{
    return isPostgres(db) ? QStringLiteral("begin") : QStringLiteral("begin immediate");
}

QString beginSnapshot(const QSqlDatabase &db)
{
    // SQLite (WAL): a read transaction sees the file as it stood at its first read.
    return isPostgres(db) ? QStringLiteral("begin isolation level repeatable read read only") : QStringLiteral("begin");
}

QString emptyTable(const QSqlDatabase &db, const QString &table)
{
    return (isPostgres(db) ? QStringLiteral("truncate table ") : QStringLiteral("delete from ")) + table;
}

QString afterBulkLoad(const QSqlDatabase &db)
{
    return isPostgres(db) ? QStringLiteral("analyze") : QString();
}

QString containsText(const QString &column)
{
    // A file's codes and names compare without case (NOCASE, LIKE is case-blind for ASCII);
    // a server's trigram indexes are built on the lower-cased text.
    if (isPostgres())
        return QStringLiteral("lower(cast(%1 as text)) like lower(:t) escape '\\'").arg(column);
    return QStringLiteral("%1 like :t escape '\\'").arg(column);
}

QString goodsIndexFilter(const QString &text, QVariantMap &params)
{
    // SQLite's fts5 trigram index needs three characters; it finds the candidates, the LIKE
    // condition keeps exactly the goods that contain the text.
    if (isPostgres() || text.size() < 3)
        return QString();
    QString phrase = text;
    phrase.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    params.insert(QStringLiteral(":fts"), QLatin1Char('"') + phrase + QLatin1Char('"'));
    return QStringLiteral("g.gid in (select rowid from goods_fts where goods_fts match :fts)");
}

QString valuesDiffer(const QString &a, const QString &b)
{
    // A server's text of a value differs whenever the value does (a number written with
    // other trailing zeros counts as a difference, which only costs a needless write).
    if (isPostgres())
        return QStringLiteral("cast(%1 as text) is distinct from cast(%2 as text)").arg(a, b);
    return QStringLiteral("%1 is not %2 collate binary").arg(a, b);
}

QString dayOf(const QString &column)
{
    if (isPostgres())
        return QStringLiteral("to_char(%1, 'YYYY-MM-DD')").arg(column);
    return QStringLiteral("substr(%1,1,10)").arg(column);
}

QString monthOf(const QString &column)
{
    return monthOf(column, isPostgres());
}

QString monthOf(const QString &column, bool postgres)
{
    if (postgres)
        return QStringLiteral("to_char(%1, 'YYYY-MM')").arg(column);
    return QStringLiteral("substr(%1,1,7)").arg(column);
}

bool isDateColumn(const QString &name)
{
    return name.endsWith(QLatin1String("date"), Qt::CaseInsensitive) ||
           name.compare(QLatin1String("birthday"), Qt::CaseInsensitive) == 0;
}

QVariant readValue(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        return dt.isValid() ? QVariant(MyFun::DateTimeText(dt)) : QVariant(QMetaType(QMetaType::QString));
    }
    case QMetaType::QDate: {
        const QDate d = v.toDate();
        return d.isValid() ? QVariant(MyFun::DateText(d)) : QVariant(QMetaType(QMetaType::QString));
    }
    default:
        return v;
    }
}

QString greatest(const QStringList &expressions)
{
    return greatest(expressions, isPostgres());
}

QString greatest(const QStringList &expressions, bool postgres)
{
    if (expressions.size() == 1)
        return expressions.first();
    return (postgres ? QStringLiteral("greatest(") : QStringLiteral("max(")) + expressions.join(QStringLiteral(", ")) +
           QLatin1Char(')');
}

bool mayRetry(const QString &errorCode)
{
    // PostgreSQL: serialisation failure, deadlock, lock not available.
    if (errorCode == QLatin1String("40001") || errorCode == QLatin1String("40P01") ||
        errorCode == QLatin1String("55P03"))
        return true;
    // SQLITE_BUSY and SQLITE_LOCKED, with or without their extended parts.
    bool number = false;
    const int code = errorCode.toInt(&number);
    return number && ((code & 0xff) == 5 || (code & 0xff) == 6);
}

bool refusedByServer(const QString &errorCode)
{
    static const QStringList notAnswers{QStringLiteral("08"), QStringLiteral("53"), QStringLiteral("57"),
                                        QStringLiteral("58")};
    return errorCode.size() == 5 && !notAnswers.contains(errorCode.left(2));
}

int saveAttempts()
{
    return isPostgres() ? 3 : 1;
}

void restartCounter(const QString &table)
{
    if (!isPostgres()) {
        SqlQuery::run(QStringLiteral("delete from sqlite_sequence where name=:table"),
                      {{QStringLiteral(":table"), table}});
        return;
    }
    static const QRegularExpression name(QStringLiteral("^[a-z][a-z0-9_]*$"));
    if (!name.match(table).hasMatch())
        throw DbError(QStringLiteral("数据表名称不正确：%1").arg(table));
    SqlQuery::runUnprepared(QStringLiteral("alter table %1 alter column pid restart with 1").arg(table));
}

void restartDocumentIds()
{
    if (!isPostgres())
        return;
    SqlQuery::runUnprepared(QStringLiteral("alter sequence jxc_pid restart with 1"));
    SqlQuery::runUnprepared(QStringLiteral("alter sequence jxc_heldpid restart with 1"));
}

namespace {

// The greatest of `first` and the ids stored in `tables`.
QString aboveStoredIds(const QString &first, const QStringList &tables, bool server)
{
    QStringList floors{first};
    for (const QString &t : tables)
        floors << QStringLiteral("(select coalesce(max(pid),0) from %1)").arg(t);
    return greatest(floors, server);
}

qint64 fromCounterRow(const IdCounter &ids)
{
    const QString sql = QStringLiteral("update djparams set maxno=%1+1 where djtype=:name returning maxno")
                            .arg(aboveStoredIds(QStringLiteral("coalesce(maxno,0)"), ids.tables, false));
    for (int attempt = 0; attempt < 2; ++attempt) {
        SqlQuery q(sql);
        q.bind(QStringLiteral(":name"), ids.row).exec();
        if (q.next()) {
            const qint64 id = q.toInt(0);
            while (q.next()) {
            }
            return id;
        }
        SqlQuery::run(QStringLiteral("insert into djparams(djtype, prefix, len, maxno) values(:name, '', 0, 0)"),
                      {{QStringLiteral(":name"), ids.row}});
    }
    throw DbError(QStringLiteral("无法取得单据号码(%1)").arg(ids.row));
}

// Ids stored above the sequence (by hand, or a shop moved without its counters) are stepped
// over by taking numbers past them: nextval never gives a number twice, whoever takes one
// meanwhile.
qint64 fromSequence(const IdCounter &ids)
{
    SqlQuery q(QStringLiteral("select nextval('%1'), %2")
                   .arg(ids.sequence, aboveStoredIds(QStringLiteral("0"), ids.tables, true)));
    q.exec();
    if (!q.next())
        throw DbError(QStringLiteral("无法取得单据号码(%1)").arg(ids.sequence));
    const qint64 id = q.toInt(0), floor = q.toInt(1);
    if (id > floor)
        return id;
    return SqlQuery::scalar(
               QStringLiteral("select max(v) from (select nextval('%1') v from generate_series(1, :k)) taken")
                   .arg(ids.sequence),
               {{QStringLiteral(":k"), floor - id + 1}})
        .toLongLong();
}

} // namespace

qint64 takeId(const IdCounter &ids)
{
    return isPostgres() ? fromSequence(ids) : fromCounterRow(ids);
}

QStringList levelIdCounters(const QSqlDatabase &db)
{
    if (!isPostgres(db))
        return {};
    QSqlQuery ids(db);
    if (!ids.exec(QStringLiteral("select table_name, column_name from information_schema.columns"
                                 " where table_schema=current_schema() and is_identity='YES'")))
        throw DbError(ids.lastError().databaseText());
    QStringList out;
    while (ids.next())
        out << QStringLiteral("select setval(pg_get_serial_sequence('%1', '%2'), coalesce((select max(%2) from %1), 0)"
                              " + 1, false)")
                   .arg(ids.value(0).toString(), ids.value(1).toString());
    for (const IdCounter *c : {&DBFun::DocumentIds(), &DBFun::HeldIds()})
        out << QStringLiteral("select setval('%1', %2 + 1, false)")
                   .arg(c->sequence, aboveStoredIds(QStringLiteral("0"), c->tables, true));
    return out;
}

QString tableExists()
{
    if (isPostgres())
        return QStringLiteral("select 1 from information_schema.tables where table_schema=current_schema()"
                              " and table_name=:v");
    return QStringLiteral("select 1 from sqlite_master where type='table' and name=:v");
}

void scratchTable(const QString &name, const QString &columns)
{
    QString cols = columns;
    if (isPostgres()) {
        cols.replace(QRegularExpression(QStringLiteral("\\btext\\s+collate\\s+nocase\\b")), QStringLiteral("citext"));
        cols.replace(QRegularExpression(QStringLiteral("\\breal\\b")), QStringLiteral("numeric"));
        cols.replace(QRegularExpression(QStringLiteral("\\binteger\\b")), QStringLiteral("bigint"));
    }
    const QString exists = isPostgres() ? QStringLiteral("select to_regclass('pg_temp.' || :v)")
                                        : QStringLiteral("select 1 from sqlite_temp_master where name=:v");
    const QVariant made = SqlQuery::scalar(exists, {{QStringLiteral(":v"), name}});
    if (made.isNull() || !made.isValid())
        SqlQuery::runUnprepared(QStringLiteral("create temp table %1 (%2)").arg(name, cols));
    else
        SqlQuery::runUnprepared(QStringLiteral("delete from %1").arg(name));
}

const QString &containsAnyText(const QStringList &columns)
{
    static QHash<QString, QString> made;
    const QString key =
        (isPostgres() ? QStringLiteral("pg:") : QStringLiteral("file:")) + columns.join(QLatin1Char(','));
    auto it = made.find(key);
    if (it == made.end()) {
        QStringList any;
        for (const QString &column : columns)
            any << containsText(column);
        it = made.insert(key, QLatin1Char('(') + any.join(QStringLiteral(" or ")) + QLatin1Char(')'));
    }
    return *it;
}

namespace {

// The folder of a shop's file has (almost) no room left: an I/O failure there is a full disk.
bool noRoomFor(const QString &file)
{
    if (file.isEmpty())
        return false;
    const QStorageInfo disk(QFileInfo(file).absolutePath());
    return disk.isValid() && disk.bytesAvailable() < 64 * 1024;
}

bool diskFull(const QSqlError &e, const QString &file)
{
    const QString code = e.nativeErrorCode();
    if (code == QLatin1String("53100")) // a server's disk_full
        return true;
    bool number = false;
    const int c = code.toInt(&number) & 0xff;
    if (!number)
        return false;
    // SQLITE_FULL; SQLITE_IOERR and SQLITE_CANTOPEN when the file's disk has no room left.
    return c == 13 || ((c == 10 || c == 14) && noRoomFor(file));
}

QString checkFile(const QString &path, bool readOnly)
{
    const QFileInfo fi(path);
    if (!fi.exists())
        return QStringLiteral("数据库文件不存在：%1").arg(path);
    if (!fi.isFile())
        return QStringLiteral("不是数据库文件：%1").arg(path);
    if (!fi.isReadable())
        return QStringLiteral("数据库文件无法读取：%1").arg(path);
    if (readOnly)
        return QString();
    if (!fi.isWritable())
        return QStringLiteral("数据库文件是只读的：%1").arg(path);
    if (!QFileInfo(fi.absolutePath()).isWritable())
        return QStringLiteral("数据库所在文件夹是只读的：%1").arg(fi.absolutePath());
    return QString();
}

// A file only read, as SQLite names it: read-only, and in a folder where no write-ahead log
// can be (a read-only one holding none) the file is all there is to read.
QString readOnlyName(const QString &path)
{
    const QFileInfo fi(path);
    const bool immutable =
        !QFileInfo(fi.absolutePath()).isWritable() && !QFileInfo::exists(path + QStringLiteral("-wal"));
    return QStringLiteral("file:") + QString::fromLatin1(QUrl::toPercentEncoding(fi.absoluteFilePath(), "/")) +
           (immutable ? QStringLiteral("?immutable=1") : QString());
}

// `readOnly`: the file is only read (a backup's or a copy's source): no write-ahead log switched
// on, nothing written.
QString openFile(const QString &path, const QString &connection, bool readOnly)
{
    QString reason = checkFile(path, readOnly);
    if (!reason.isEmpty())
        return reason;
    QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    d.setDatabaseName(readOnly ? readOnlyName(path) : path);
    d.setConnectOptions(readOnly ? QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000;QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI")
                                 : QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!d.open())
        return diskFull(d.lastError(), path) ? diskFullText() : d.lastError().text();
    QSqlQuery q(d);
    auto failed = [&] { return diskFull(q.lastError(), path) ? diskFullText() : q.lastError().databaseText(); };
    // A file that is not a database fails on its first read; one of another program has no
    // operator table.
    if (!q.exec(QStringLiteral("select count(*) from sqlite_master where type='table' and name='operator'")))
        return failed();
    if (!q.next() || q.value(0).toInt() != 1)
        return QStringLiteral("不是本系统的数据库：%1").arg(path);
    if (readOnly)
        return QString(); // read as it is
    if (!q.exec(QStringLiteral("pragma journal_mode=wal")) || !q.exec(QStringLiteral("pragma synchronous=full")))
        return failed();
    return QString();
}

// A shop on a PostgreSQL server: connected with a timeout and keepalives, lock waits bounded.
QString openServer(const ShopLocation &loc, const QString &connection)
{
    QSqlDatabase d = loc.addConnection(connection);
    // Stored exactly as numeric, read as the doubles the whole program computes with (as a
    // file's REAL is): lists show them as numbers, right-aligned and formatted.
    d.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    if (!d.open())
        return d.lastError().databaseText().trimmed().isEmpty() ? d.lastError().text()
                                                                : d.lastError().databaseText().trimmed();
    QSqlQuery q(d);
    Deadline::Guard g(d); // a server that took the connection and froze: given up as a statement is
    // The catalogue answers whatever the login may read; a login without rights on the shop's
    // tables learns so from the first read ("permission denied for table …").
    if (!q.exec(QStringLiteral("select to_regclass('operator') is not null")))
        return q.lastError().databaseText();
    if (!q.next() || !q.value(0).toBool())
        return QStringLiteral("不是本系统的数据库：%1").arg(loc.display());
    if (!q.exec(QStringLiteral("select operno from operator limit 0")))
        return q.lastError().databaseText().trimmed();
    if (!q.exec(QStringLiteral("set lock_timeout = '5s'")))
        return q.lastError().databaseText();
    return QString();
}

} // namespace

QString openShop(const ShopLocation &location, const QString &connection, bool readOnly)
{
    return location.postgres ? openServer(location, connection) : openFile(location.path, connection, readOnly);
}

bool keepsStatementsPrepared()
{
    // A till's own file (and a worker's connections) run the same few statements for every sale.
    return isPostgres() || TdmMain::currentName() != TdmMain::connectionName;
}

bool streamsResults()
{
    return !isPostgres();
}

QString diskFullText()
{
    return QStringLiteral("磁盘已满，请清理磁盘空间后重试");
}

QString errorText(const QSqlError &e)
{
    const QSqlDatabase shop = QSqlDatabase::database(TdmMain::currentName(), false);
    if (diskFull(e, shop.isValid() && !isPostgres(shop) ? shop.databaseName() : QString()))
        return diskFullText();
    QString t = e.databaseText();
    if (t.isEmpty())
        t = e.text();
    if (t.isEmpty())
        t = e.driverText();
    // A server's report ("ERROR:  text", then the statement's line and a caret): its text alone.
    for (const QLatin1String severity : {QLatin1String("ERROR:"), QLatin1String("FATAL:")}) {
        if (t.startsWith(severity)) {
            t = t.mid(severity.size()).trimmed();
            t = t.left(t.indexOf(QLatin1Char('\n'))).trimmed();
            break;
        }
    }
    return t;
}

bool connectionLost(const QSqlDatabase &db)
{
    if (!isPostgres(db))
        return false; // a file does not go away
    if (!db.isOpen())
        return true; // the driver closed it after the server went away
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "pg_conn*") != 0)
        return true;
    PGconn *raw = *static_cast<PGconn *const *>(handle.constData());
    return !raw || PQstatus(raw) == CONNECTION_BAD;
}

bool inTransaction(const QSqlDatabase &db)
{
    const QVariant handle = db.isValid() && db.driver() ? db.driver()->handle() : QVariant();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0) {
        sqlite3 *raw = *static_cast<sqlite3 *const *>(handle.constData());
        if (raw)
            return sqlite3_get_autocommit(raw) == 0; // autocommit is off inside a transaction
    }
    if (handle.isValid() && qstrcmp(handle.typeName(), "pg_conn*") == 0) {
        PGconn *raw = *static_cast<PGconn *const *>(handle.constData());
        if (raw) {
            const PGTransactionStatusType s = PQtransactionStatus(raw);
            return s == PQTRANS_INTRANS || s == PQTRANS_INERROR || s == PQTRANS_ACTIVE;
        }
    }
    throw DbError(QStringLiteral("无法判断数据库连接是否处于事务中"));
}

// ---- locking a stored row before a change (document editor, held sales) ----
QString lockForChange()
{
    return isPostgres() ? QStringLiteral(" for update") : QString();
}

// --- Whole-shop copies (backup, restore) ---

bool copiesPages(const QSqlDatabase &db)
{
    return db.isValid() && db.driverName() == QLatin1String("QSQLITE");
}

sqlite3 *fileHandle(const QSqlDatabase &db)
{
    const QVariant handle = copiesPages(db) && db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw DbError(QStringLiteral("数据库连接不支持在线备份"));
    sqlite3 *raw = *static_cast<sqlite3 *const *>(handle.constData());
    if (!raw || !db.isOpen())
        throw DbError(QStringLiteral("数据库未连接"));
    return raw;
}

DbError fileStatementError(sqlite3 *file, int code)
{
    const int primary = code & 0xff;
    const bool shopWords =
        primary == SQLITE_FULL || primary == SQLITE_IOERR || primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
    return DbError(shopWords ? fileErrorText(code) : QString::fromUtf8(sqlite3_errmsg(file)), QString::number(code));
}

QString fileErrorText(int code)
{
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("其他收银台正在保存，请稍后再试");
    case SQLITE_FULL:
        return QStringLiteral("磁盘已满");
    case SQLITE_IOERR:
        return QStringLiteral("读写磁盘出错");
    case SQLITE_READONLY:
        return QStringLiteral("数据库文件是只读的");
    case SQLITE_CANTOPEN:
        return QStringLiteral("无法打开数据库文件");
    case SQLITE_NOMEM:
        return QStringLiteral("内存不足");
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return QStringLiteral("数据库已损坏或不是本系统的数据");
    default:
        return QStringLiteral("数据库出错(错误代码 %1)").arg(code);
    }
}

} // namespace Dialect
