#pragma once
// Timing of one operation against its plain-SQL counterpart, in the same run.

#include <QString>
#include <functional>

struct BenchResult {
    QString name;
    double oursMs;
    double plainMs;
};

// Median wall time of `reps` runs of fn, in milliseconds.
double MedianMs(const std::function<void()> &fn, int reps);
void PrintHeader();
void PrintResult(const BenchResult &r);
