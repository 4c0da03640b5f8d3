#pragma once
// Timings of the master-data screens on a big shop, from the user's action to the filled
// grid, each against the plain query read into memory. Needs widgets: built into
// jxc-bench-ui only (jxc-bench --screens says so).

void RunScreenBenches(int reps);
