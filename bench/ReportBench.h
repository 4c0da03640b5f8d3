#pragma once
// Every report a shop exports over a whole year: its rows computed as a screen shows them,
// and exported as csv and as xlsx as jxc-admin does, against reading the year's lines once.

void RunReportBenches(int reps);
