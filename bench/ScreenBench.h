#pragma once
// Timings of the master-data screens on a big shop, from the user's action to the filled
// grid, each against the plain query read into memory. Needs widgets: built into
// jxc-bench-ui only (jxc-bench --screens says so).

#include <QString>

// `pgSocketDir` not empty: the long lists once more with the shop copied to that server.
void RunScreenBenches(int reps, const QString &sqliteFile = QString(), const QString &pgSocketDir = QString());
