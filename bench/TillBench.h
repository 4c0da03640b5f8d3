#pragma once
// The till on a big shop: a scanned bar code to the line shown, the save of a 20-line sale,
// recalling a held sale and the past-documents list of a busy day.

void RunTillBenches(int reps);
