#pragma once
// Pieces the goods, vendor and member screens share: showing a refusal, writing a saved row
// into a list, opening an editor by class name, the field grid of the dialogs, toolbar
// buttons, the tree-and-list body, and number boxes that keep stored values.

#include "CheckedRun.h"

#include <QList>
#include <QPair>
#include <QSqlQuery>
#include <QString>
#include <QVariantMap>

class NumberEdit;
class QHBoxLayout;
class QPushButton;
class QSplitter;
class QTreeWidget;
class QGridLayout;
class QWidget;
class RecordTable;

// Writes the columns of the stored row that `q` reads (the core's list query narrowed to the
// row's key, e.g. SellerData::ListRow) into the fields of the same names of row `row` of a
// list, so that a saved row shows in the list at once with its looked-up names.
void RefreshListRow(RecordTable *table, int row, QSqlQuery q);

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
QSplitter *TreeAndList(QWidget *parent, const QString &treeTitle, QWidget *tree, const QString &listTitle,
                       QWidget *list);

// Gives every node of a category tree a closed folder, an open one while selected.
void SetFolderIcons(QTreeWidget *tree);
