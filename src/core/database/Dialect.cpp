#include "Dialect.h"

#include "Sql.h"

#include <QSqlDriver>
#include <sqlite3.h>

namespace Dialect {

QString beginWrite()
{
    // Take the write lock at once, so a transaction never fails half-way for a lock.
    return QStringLiteral("begin immediate");
}

QString dayOf(const QString &column)
{
    return QStringLiteral("substr(%1,1,10)").arg(column);
}

QString greatest(const QStringList &expressions)
{
    return expressions.size() == 1 ? expressions.first()
                                   : QStringLiteral("max(") + expressions.join(QStringLiteral(", ")) + QLatin1Char(')');
}

bool mayRetry(const QString &errorCode)
{
    // SQLITE_BUSY and SQLITE_LOCKED, with or without their extended parts.
    const int code = errorCode.toInt();
    return (code & 0xff) == 5 || (code & 0xff) == 6;
}

int saveAttempts()
{
    return 1;
}

QString resetCounter(const QString &table)
{
    Q_UNUSED(table);
    return QStringLiteral("delete from sqlite_sequence where name=:table");
}

QString tableExists()
{
    return QStringLiteral("select 1 from sqlite_master where type='table' and name=:v");
}

bool inTransaction(const QSqlDatabase &db)
{
    const QVariant handle = db.isValid() && db.driver() ? db.driver()->handle() : QVariant();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0) {
        sqlite3 *raw = *static_cast<sqlite3 *const *>(handle.constData());
        if (raw)
            return sqlite3_get_autocommit(raw) == 0; // autocommit is off inside a transaction
    }
    throw DbError(QStringLiteral("无法判断数据库连接是否处于事务中"));
}

} // namespace Dialect
