#pragma once
// Every report a shop exports over a whole year: all its rows computed at once, its rows
// as a screen shows them (a long list: its count, sums and first page), and exported as csv and
// as xlsx as jxc-admin does, against reading the year's lines once. `only`: one report's name.

#include <QString>

void RunReportBenches(int reps, const QString &only = QString());
