#pragma once
// The category tree of the goods and vendor screens: a root node with a caption of the
// screen's choosing (empty code) and under it every category as "[code]name", each node
// carrying its code and name. Nodes show a closed folder, an open one when selected.
//
//   tv->FillTypeTree(CategoryKind::Goods, rule, "全部类别");
//   tv->SelectFirstCategory();          // first child of the root (the root when none), root expanded
//   connect(tv, &CategoryTreeView::categoryChanged, this, &TfrmGoods::tvChange);

#include "CategoryData.h"

#include <QHash>
#include <QTreeWidget>

class CategoryTreeView : public QTreeWidget {
    Q_OBJECT
public:
    explicit CategoryTreeView(QWidget *parent = nullptr);

    // Empties the tree and fills it from the category table; nothing is selected afterwards.
    void FillTypeTree(CategoryKind kind, const MyFun::CodeRule &rule, const QString &rootCaption);
    QTreeWidgetItem *root() const { return topLevelItemCount() ? topLevelItem(0) : nullptr; }
    // The node of `code` (the root for an empty code); null when the tree does not hold it.
    QTreeWidgetItem *FindNodeByCode(const QString &code) const;
    // Selects the node of `code` and makes it visible; false when it is not in the tree.
    bool SelectCode(const QString &code);
    // Selects the root's first child, or the root when it has none, and expands the root.
    void SelectFirstCategory();

    bool hasSelection() const { return currentItem() != nullptr; }
    QString selectedCode() const; // empty for the root or when nothing is selected
    QString selectedName() const;

    static QString CodeOf(const QTreeWidgetItem *node);
    static QString NameOf(const QTreeWidgetItem *node);

signals:
    // The selected node changed (also when the tree was filled again and a node selected).
    void categoryChanged();

private:
    QHash<QString, QTreeWidgetItem *> m_nodes;
};
