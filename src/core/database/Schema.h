#pragma once
// Creating the database of a new shop from the schema and first rows compiled into the program.

#include <QString>
#include <QStringList>

class QSqlQuery;

namespace Schema {
// Creates a new shop at `location` (a SQLite file path or a postgresql:// address). Refuses an
// existing file, or a server database that already holds tables (one that does not exist yet
// is made). On failure returns false, leaves no file behind and puts the reason in *error.
bool CreateShopDatabase(const QString &location, QString *error);
// The schema's statements as PostgreSQL takes them (the one schema.sql is their source).
QStringList PostgresStatements(const QStringList &sqliteStatements);
// A shop made before the counter's hardware gets its tables (scale bar codes, the drawer's log)
// and their first rows; empty, or the database's reason for failing.
QString AddCounterTables(QSqlQuery &q, bool postgres);
// A table that opening an older shop adds (so an older backup may lack it).
bool MadeOnOpening(const QString &table);
// The statements of one of the compiled-in SQL files ("schema.sql", "seed.sql").
QStringList Statements(const QString &resourceName);
} // namespace Schema
