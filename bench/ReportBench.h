#pragma once
// Every report a shop exports over a whole year: shown (its rows computed), written as csv and
// as xlsx, against reading the year's document lines once.

void RunReportBenches(int reps);
