#pragma once
// Creating the database of a new shop from the schema and first rows compiled into the program.

#include <QString>
#include <QStringList>

namespace Schema {
// Creates a new shop database at `path`. Refuses an existing file. On failure returns false,
// leaves no file behind and puts the reason in *error.
bool CreateShopDatabase(const QString &path, QString *error);
// The statements of one of the compiled-in SQL files ("schema.sql", "seed.sql").
QStringList Statements(const QString &resourceName);
} // namespace Schema
