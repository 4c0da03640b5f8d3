#pragma once
// Steps the master-data screens share. The first is the one every save and delete goes
// through: run the operation, ask its Yes/No questions ("询问") and run it again with the
// answers, and when it is refused show the message with its caption and icon and put the
// focus on the field it names.
//
//   const CheckResult r = RunChecked(this, [&](const Answers &yes) { return GoodsData::Save(row, mode, yes); },
//                                    {{"spno", edtSpno}, {"spname", edtSpname}});
//   if (r.ok()) ...

#include "CheckResult.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariantMap>
#include <functional>

class NumberEdit;
class QHBoxLayout;
class QPushButton;
class QSplitter;
class QTreeWidget;
class QGridLayout;
class QWidget;
class RecordTable;

// Shows a refused result (caption "提示" or "错误", information or error icon); nothing for
// other results.
void ShowRefusal(QWidget *parent, const CheckResult &r);

// Runs `op` through RunAsking with the questions asked by Msg::Ask. A refusal is shown and
// the widget that `fields` gives for its focusField gets the focus (text boxes select their
// text). A No to a question ends with status Cancelled and nothing shown.
CheckResult RunChecked(QWidget *parent, const std::function<CheckResult(const Answers &)> &op,
                       const QHash<QString, QWidget *> &fields = {});

// Reads one stored row again with `sql` (a list's select narrowed to the row's key) and
// writes its columns into the fields of the same names of row `row` of a list, so that a
// saved row shows in the list at once with its looked-up names. Raises DbError.
void RefreshListRow(RecordTable *table, int row, const QString &sql, const QVariantMap &params);

// Opens a registered dialog screen (the category and type editors) modally and destroys it.
void ExecScreenDialog(const QString &className, QWidget *parent);

// A dialog's fields as label and field pairs, two to a row, in the order Enter and Tab walk
// through them; the labels of the `required` fields are drawn in blue.
QGridLayout *FieldGrid(QWidget *parent, const QList<QPair<QString, QWidget *>> &fields,
                       const QList<QWidget *> &required);

// Shows a stored number in a number box; one too large for the box is shown as it is, so
// that saving the dialog again keeps it.
void ShowNumber(NumberEdit *box, double value);

// A toolbar button named `name`, added to `bar`.
QPushButton *ToolButton(const QString &text, const char *name, QWidget *parent, QHBoxLayout *bar);

// The tree-and-list body of the goods and vendor screens: the tree in a frame titled
// `treeTitle` on the left, the list in a frame titled `listTitle` taking the rest.
QSplitter *TreeAndList(QWidget *parent, const QString &treeTitle, QWidget *tree, const QString &listTitle, QWidget *list);

// Gives every node of a category tree a closed folder, an open one while selected.
void SetFolderIcons(QTreeWidget *tree);
