/*
 * Runs a callable a number of times and gives its median in milliseconds, and prints the aligned
 * table of operation, both times and the ratio ours/plain. The ratio is 0 when the plain time is
 * not positive.
 */
#include "Timer.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

double MedianMs(const std::function<void()> &fn, int reps)
{
    std::vector<double> times;
    for (int i = 0; i < std::max(1, reps); ++i) {
        QElapsedTimer t;
        t.start();
        fn();
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    // reps below 1 still gives one run; an even count takes the upper middle value.
    return times[times.size() / 2];
}

void PrintHeader()
{
    std::printf("%-52s %12s %12s %8s\n", "operation", "ours (ms)", "plain (ms)", "ratio");
}

void PrintResult(const BenchResult &r)
{
    const double ratio = r.plainMs > 0 ? r.oursMs / r.plainMs : 0;
    std::printf("%-52s %12.3f %12.3f %8.3f\n", qPrintable(r.name), r.oursMs, r.plainMs, ratio);
    std::fflush(stdout);
}
