#include "Dialect.h"

#include "DBFun.h"
#include "MainDM.h"
#include "MyFun.h"
#include "Sql.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace Dialect {

bool isPostgres(const QSqlDatabase &db)
{
    return db.isValid() && db.driverName() == QLatin1String("QPSQL");
}

bool isPostgres()
{
    // Asked by every statement: the engine the shop was connected to, known since then.
    return TdmMain::onServer();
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
    return out + DBFun::LevelIdSequences();
}

QString tableExists()
{
    if (isPostgres())
        return QStringLiteral("select 1 from information_schema.tables where table_schema=current_schema()"
                              " and table_name=:v");
    return QStringLiteral("select 1 from sqlite_master where type='table' and name=:v");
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

} // namespace Dialect
