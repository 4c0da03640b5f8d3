#pragma once
// Timings of the monthly cost calculation and of the stock, profit and retail reports.

void RunCostBenches(int reps);
