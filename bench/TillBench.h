#pragma once

#include <QString>
// The till on a big shop: a scanned bar code to the line shown, the save of a 20-line sale,
// recalling a held sale and the past-documents list of a busy day.

void RunTillBenches(int reps);

// The till on a PostgreSQL server against the same shop in a SQLite file, in one run: the shop
// at `sqliteFile` (open now) is copied to a new database on the server whose Unix socket is in
// `pgSocketDir`; a scanned bar code and a 20-line save on each engine, and four tills selling
// at once (jxc-admin sell-test) in sales per second. The server database is dropped afterwards.
void RunEngineBenches(const QString &sqliteFile, const QString &pgSocketDir, int reps);
