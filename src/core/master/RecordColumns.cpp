/*
 * Builds statement texts from column names; each parameter is the column name with a colon, so a
 * map from RecordValues binds straight onto them.
 */
#include "RecordColumns.h"

QString InsertSql(const char *table, const QStringList &columns, const QString &extraColumns,
                  const QString &extraValues)
{
    QStringList names = columns, params;
    for (const QString &c : columns)
        params << QLatin1Char(':') + c;
    // The extra values are pasted in as SQL text, not bound: "qcje" with "0" gives "insert into
    // seller(…,qcje) values(…,0)".
    if (!extraColumns.isEmpty()) {
        names << extraColumns;
        params << extraValues;
    }
    return QStringLiteral("insert into %1(%2) values(%3)")
        .arg(QString::fromLatin1(table), names.join(u','), params.join(u','));
}

QString InsertManySql(const char *table, const QStringList &columns, int rows)
{
    QStringList tuples;
    for (int r = 0; r < rows; ++r) {
        QStringList params;
        for (const QString &c : columns)
            params << QStringLiteral(":%1%2").arg(c).arg(r);
        tuples << u'(' + params.join(u',') + u')';
    }
    return QStringLiteral("insert into %1(%2) values%3")
        .arg(QString::fromLatin1(table), columns.join(u','), tuples.join(u','));
}

QString UpdateSql(const char *table, const QStringList &columns, const char *key, const QStringList &keep)
{
    const QString k = QString::fromLatin1(key);
    QStringList sets;
    // The key is neither set nor changed, only matched; `keep` columns are left out of the set
    // list as well.
    for (const QString &c : columns)
        if (c != k && !keep.contains(c))
            sets << c + QStringLiteral("=:") + c;
    return QStringLiteral("update %1 set %2 where %3=:%3").arg(QString::fromLatin1(table), sets.join(u','), k);
}

QVariant DateValue(const QDate &d)
{
    // No date binds a null QString, so the column gets NULL rather than an empty text.
    return d.isValid() ? QVariant(MyFun::DateText(d)) : QVariant(QMetaType(QMetaType::QString));
}
