#pragma once
// Timings of the lists and documents the screens open on a big shop.

void RunDataBenches(int goods, int reps);
