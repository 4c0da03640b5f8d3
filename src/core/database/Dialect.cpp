#include "Dialect.h"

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

QString resetCounter(const QString &table)
{
    Q_UNUSED(table);
    return QStringLiteral("delete from sqlite_sequence where name=:table");
}

QString tableExists()
{
    return QStringLiteral("select 1 from sqlite_master where type='table' and name=:v");
}

} // namespace Dialect
