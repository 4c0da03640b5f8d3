/*
 * Splits the SQL resources compiled into the program into statements and runs them to create a new
 * SQLite shop file. Statements reads :/db/<name> line by line. CreateShopDatabase opens a named
 * connection of its own and switches the file to WAL mode. It then runs schema.sql and seed.sql
 * inside one transaction. When any step fails, it deletes the file together with its -wal and -shm
 * companions.
 */
#include "Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace Schema {

QStringList Statements(const QString &resourceName)
{
    QFile f(QStringLiteral(":/db/") + resourceName);
    // A missing resource gives an empty list rather than an error.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList out;
    QString current;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const QString t = line.trimmed();
        // Blank lines and whole-line -- comments are dropped. A statement ends only at a line
        // whose trimmed text ends in ';', so a ';' inside a line never splits it.
        if (t.isEmpty() || t.startsWith(QLatin1String("--")))
            continue;
        current += line + QLatin1Char('\n');
        if (t.endsWith(QLatin1Char(';'))) {
            out << current.trimmed();
            current.clear();
        }
    }
    // A last statement without a closing ';' is still kept.
    if (!current.trimmed().isEmpty())
        out << current.trimmed();
    return out;
}

bool CreateShopDatabase(const QString &path, QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (QFileInfo::exists(path))
        return fail(QStringLiteral("文件已存在，不会覆盖：%1").arg(path));
    const QFileInfo fi(path);
    if (!QDir().mkpath(fi.absolutePath()))
        return fail(QStringLiteral("无法创建文件夹：%1").arg(fi.absolutePath()));

    const QString conn = QStringLiteral("jxc-create");
    QString why;
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
        d.setDatabaseName(path);
        if (!d.open()) {
            why = d.lastError().text();
        } else {
            QSqlQuery q(d);
            const QStringList stmts = QStringList{QStringLiteral("pragma journal_mode=wal"), QStringLiteral("begin")} +
                                      Statements(QStringLiteral("schema.sql")) +
                                      Statements(QStringLiteral("seed.sql")) + QStringList{QStringLiteral("commit")};
            for (const QString &s : stmts) {
                if (!q.exec(s)) {
                    // The reason carries the database's text and the first 60 characters of the
                    // failing statement.
                    why = q.lastError().databaseText() + QStringLiteral(" [") + s.left(60) + QLatin1Char(']');
                    q.exec(QStringLiteral("rollback"));
                    break;
                }
            }
            q.finish();
            d.close();
        }
    }
    QSqlDatabase::removeDatabase(conn);
    if (!why.isEmpty()) {
        // The file is removed only after the connection is closed and removed.
        QFile::remove(path);
        QFile::remove(path + QStringLiteral("-wal"));
        QFile::remove(path + QStringLiteral("-shm"));
        return fail(why);
    }
    return true;
}

} // namespace Schema
