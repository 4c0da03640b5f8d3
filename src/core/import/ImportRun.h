#pragma once
// Moving a shop's lists in from a spreadsheet: goods, members, vendors and opening stock.
// A dry run reads the whole file through every check and writes nothing: a preview of the
// first rows as they will be stored and every problem by row and column. The import runs
// the same checks and stores the rows that pass, all in one transaction (cancelled or failed:
// nothing stored). A refused row is skipped and named in the problem list; a warning keeps
// the row.
//
//   ImportResult titles = Import::ReadTitles(path, ImportKind::Goods);   // the mapping screen
//   ImportOptions o{.kind = ImportKind::Goods, .dryRun = true};
//   ImportResult dry = Import::Run(path, o);                               // preview + problems
//   o.dryRun = false; ImportResult done = Import::Run(path, o);           // stored
//   done.summary();                                    // "新增 3 条，更新 1 条，跳过 2 条"

#include "ImportColumns.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

struct ImportProblem {
    int row = 0;    // as the spreadsheet shows it
    QString column; // the file's title of the column (the field's title when the file has none)
    QString reason;
    bool warning = false; // the row is taken all the same
};

struct ImportOptions {
    ImportKind kind = ImportKind::Goods;
    ImportKey key = ImportKey::Code;
    bool createMissing = false; // unknown categories, brands and member types are made
    bool dryRun = true;
    // The file's column → field (index into ImportColumns::Fields) or -1; empty: by the titles.
    QList<int> mapping;
    int total = 0; // rows expected (a dry run's count), for the progress
    // Called every few hundred rows while importing; false cancels (nothing stored).
    std::function<bool(int done, int total)> progress;
};

struct ImportResult {
    bool ok = false;        // the file was read through (and, for an import, committed)
    bool cancelled = false; // the user cancelled: nothing stored
    QString error;          // the whole file refused, in words
    int titleRow = 0;
    QStringList titles; // the file's column titles
    QList<int> mapping; // as used
    int rows = 0;       // data rows read
    int added = 0, updated = 0, skipped = 0;
    QList<ImportProblem> problems;
    int problemsLeftOut = 0; // beyond the listed ones (a file full of faults)
    QStringList previewTitles;
    QList<QStringList> preview; // the first rows as they will be stored

    // "新增 N 条，更新 M 条，跳过 K 条"
    QString summary() const;
};

namespace Import {

// Finds the title row and suggests the mapping (no checks of the rows).
ImportResult ReadTitles(const QString &path, ImportKind kind);
ImportResult Run(const QString &path, const ImportOptions &options);

// "货品_问题.xlsx" beside "货品.xlsx".
QString ProblemsPathBeside(const QString &path);
// The problem list as a spreadsheet: 行号, 列, 问题, 类型.
bool WriteProblems(const ImportResult &r, const QString &xlsx, QString *why);

// The template: the screen's titles, codes as text, one example row, and a second sheet with
// the categories, brands and member types that exist.
bool WriteTemplate(ImportKind kind, const QString &xlsx, QString *why);

// The goods list with the catalogue's columns (a category and a brand by name), every goods
// by code: what another shop imports to get the same goods.
bool ExportGoods(const QString &xlsx, QString *why, int *rows = nullptr);

} // namespace Import
