/*
 * Helpers shared by the master-data screens for building and refreshing their widgets.
 * RefreshListRow copies one queried row into a list, ExecScreenDialog runs a registered screen
 * modally and then destroys it, and FieldGrid, ToolButton and TreeAndList lay out dialogs,
 * toolbars and the tree-and-list body. Layouts are returned without a parent, so the caller must
 * install them.
 */
#include "MasterScreen.h"

#include "RecordSql.h"
#include "Messages.h"
#include "NumberEdit.h"
#include "RecordTable.h"
#include "ScreenRegistry.h"

#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QSqlRecord>
#include <QStyle>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <memory>

#include <QWidget>

void RefreshListRow(RecordTable *table, int row, QSqlQuery q)
{
    // Only the first result row is used; an empty result leaves the list row unchanged.
    if (!q.next())
        return;
    const QSqlRecord rec = q.record();
    for (int c = 0; c < rec.count(); ++c)
        if (table->fieldIndex(rec.fieldName(c)) >= 0 && !table->isCalculated(table->fieldIndex(rec.fieldName(c))))
            table->setValue(row, rec.fieldName(c), q.value(c));
}

void ExecScreenDialog(const QString &className, QWidget *parent)
{
    // The unique_ptr destroys the screen after exec returns, and also when it is not a dialog and
    // never shown.
    std::unique_ptr<QWidget> screen(ScreenRegistry::create(className, parent));
    if (auto *dialog = qobject_cast<QDialog *>(screen.get()))
        dialog->exec();
}

QGridLayout *FieldGrid(QWidget *parent, const QList<QPair<QString, QWidget *>> &fields,
                       const QList<QWidget *> &required)
{
    auto *form = new QGridLayout;
    form->setHorizontalSpacing(10);
    form->setVerticalSpacing(8);
    QWidget *previous = nullptr;
    for (int i = 0; i < fields.size(); ++i) {
        QWidget *field = fields[i].second;
        auto *label = new QLabel(fields[i].first, parent);
        label->setBuddy(field);
        if (required.contains(field))
            label->setStyleSheet(QStringLiteral("color: blue;"));
        field->setMinimumWidth(200);
        // Two fields to a row: field 3 (i = 3) goes to row 1, label in column 2 and field in
        // column 3.
        form->addWidget(label, i / 2, (i % 2) * 2);
        form->addWidget(field, i / 2, (i % 2) * 2 + 1);
        // Tab order is chained in list order, whatever the grid placement.
        if (previous)
            QWidget::setTabOrder(previous, field);
        previous = field;
    }
    return form;
}

void ShowNumber(NumberEdit *box, double value)
{
    if (!box->setValue(value))
        box->setText(QString::number(value, 'g', 17));
}

QPushButton *ToolButton(const QString &text, const char *name, QWidget *parent, QHBoxLayout *bar)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    // Not auto-default, so Enter in a dialog does not press a toolbar button.
    b->setAutoDefault(false);
    b->setMinimumWidth(72);
    bar->addWidget(b);
    return b;
}

QSplitter *TreeAndList(QWidget *parent, const QString &treeTitle, QWidget *tree, const QString &listTitle,
                       QWidget *list)
{
    auto *split = new QSplitter(Qt::Horizontal, parent);
    for (const auto &[title, w] : {std::pair{treeTitle, tree}, std::pair{listTitle, list}}) {
        auto *box = new QGroupBox(title, split);
        (new QVBoxLayout(box))->addWidget(w);
        split->addWidget(box);
    }
    // When resized, only the list grows; 230 and 1000 set the starting proportion of the two
    // panes.
    split->setStretchFactor(1, 1);
    split->setSizes({230, 1000});
    return split;
}

void SetFolderIcons(QTreeWidget *tree)
{
    QIcon icon;
    icon.addPixmap(tree->style()->standardPixmap(QStyle::SP_DirClosedIcon), QIcon::Normal);
    // The Selected mode shows the open folder on the selected node.
    icon.addPixmap(tree->style()->standardPixmap(QStyle::SP_DirOpenIcon), QIcon::Selected);
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        (*it)->setIcon(0, icon);
}
