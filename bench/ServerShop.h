#pragma once
// The big shop on a PostgreSQL server for the timings that compare the engines: the shop in its
// file copied whole to a new database on the server, dropped again afterwards.

#include <QString>

// Copies the shop at `sqliteFile` (the shop's connection is closed first and left closed) to a
// new database on the server whose Unix socket is in `pgSocketDir`. Its location, or empty when
// the copy failed (said on stdout).
QString CopyShopToServer(const QString &sqliteFile, const QString &pgSocketDir);
// Drops the server database CopyShopToServer made (the shop's connection to it closed first).
void DropServerShop(const QString &server);
