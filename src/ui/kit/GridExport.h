#pragma once
// Export of a list to a spreadsheet (.xlsx): every row (not only the selected one), the
// columns that are shown, their titles (both levels) and the footer. Numbers stay numbers
// with the column's decimals; other cells are written as the grid shows them.
//
//   ExportGridToExcel(grid, this);                      // "导出到 Excel": asks for the file
//   QString why; WriteGridToXlsx(grid, path, &why);     // writes a given file

#include <QDate>
#include <QString>
#include <functional>

class DataGrid;
class QWidget;

// Writes the file; on failure returns false and the reason in the program's words. A long list
// shows its progress with 取消 (window over `parent`); cancelled, no file is written and
// *cancelled is set.
bool WriteGridToXlsx(const DataGrid *grid, const QString &fileName, QString *error = nullptr, QWidget *parent = nullptr,
                     bool *cancelled = nullptr);

// The chosen name with ".xlsx" added when it ends neither ".xlsx" nor ".xls".
QString XlsxFileName(const QString &chosen);

// The file name proposed for a list: its title and the day, "进货汇总_20261213.xlsx" (characters
// that no file name may hold become "_"; no title: "导出").
QString ProposedXlsxName(const QString &title, const QDate &day);

// The title of the list a grid belongs to: the caption of its page, else its window's title.
QString ListTitle(const QWidget *grid);

// Asks where to save (the save dialog in the program folder, proposing the list's title and
// today's date as the name), writes the file and reports the result. Does nothing when the
// list's query has not run or the user cancels (at the name, or with 取消 while it writes).
void ExportGridToExcel(DataGrid *grid, QWidget *parent = nullptr);

// The save dialog of an export: Qt's own dialog, in Chinese with Chinese dates, opened on
// `proposed` (a folder and file name), titled "导出到 Excel" or `title`. The chosen name, empty
// when cancelled.
QString AskXlsxSaveName(QWidget *parent, const QString &proposed, const QString &title = QString());

// The save dialog, or what a test put in its place (SetSaveNameAsker).
QString ChooseXlsxSaveName(QWidget *parent, const QString &proposed, const QString &title = QString());
// The same dialog for choosing a spreadsheet to read (.xlsx, .xls, .csv) in `folder`.
QString AskSheetOpenName(QWidget *parent, const QString &folder);

// Replaces the save dialog (tests). Returns the chosen name, empty when cancelled.
using SaveNameAsker = std::function<QString(QWidget *parent, const QString &proposed)>;
void SetSaveNameAsker(SaveNameAsker asker); // an empty function: the save dialog again
