#pragma once
// Importing goods from a spreadsheet into the big shop: the dry run and the import, each
// against reading the same file's cells alone.

void RunImportBenches(int goods, int reps);
