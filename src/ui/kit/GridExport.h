#pragma once
// Export of a list to a spreadsheet (.xlsx): every row (not only the selected one), the
// columns that are shown, their titles (both levels) and the footer. Numbers stay numbers
// with the column's decimals; other cells are written as the grid shows them.
//
//   ExportGridToExcel(grid, this);                      // "导出到 Excel": asks for the file
//   QString why; WriteGridToXlsx(grid, path, &why);     // writes a given file

#include <QString>
#include <functional>

class DataGrid;
class QWidget;

// Writes the file; on failure returns false and the reason in the program's words.
bool WriteGridToXlsx(const DataGrid *grid, const QString &fileName, QString *error = nullptr);

// The chosen name with ".xlsx" added when it does not already end so.
QString XlsxFileName(const QString &chosen);

// Asks where to save (the save dialog, starting in the program folder), writes the file and
// reports the result. Does nothing when the list's query has not run or the user cancels.
void ExportGridToExcel(DataGrid *grid, QWidget *parent = nullptr);

// Replaces the save dialog (tests). Returns the chosen name, empty when cancelled.
using SaveNameAsker = std::function<QString(QWidget *parent, const QString &startDir)>;
void SetSaveNameAsker(SaveNameAsker asker); // an empty function: the save dialog again
