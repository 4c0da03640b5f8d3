#pragma once
// The tree of categories shared by the pickers, the category editors and the lists: every node
// shows "[code]name" and carries its code and name; the root carries empty ones.
//
//   tv->FillTypeTree(CategoryKind::Goods, rule, QStringLiteral("全部类别"));
//   tv->SelectFirstChildOrRoot();                 // lists and category pickers
//   connect(tv, &QTreeWidget::currentItemChanged, ...); tv->currentCode();
//   tv->FillFlat({{"B1", "海尔"}}, QString());      // brands, member types: top-level nodes

#include "CategoryData.h"

#include <QTreeWidget>

class CategoryTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit CategoryTree(QWidget *parent = nullptr);

    // Clears the tree, adds the root with `rootCaption` and a node for every category of
    // CategoryData::TreeRows (rows fitting no level or without a parent are left out).
    // Nothing is selected afterwards; the root is expanded.
    void FillTypeTree(CategoryKind kind, const MyFun::CodeRule &rule, const QString &rootCaption);
    // A flat list of (code, name): under a root with `rootCaption`, or as top-level nodes
    // when the caption is empty. Nothing is selected.
    void FillFlat(const QList<QPair<QString, QString>> &items, const QString &rootCaption = QString());

    // The root of a category tree (nullptr for a flat list without root).
    QTreeWidgetItem *root() const { return m_root; }
    // The category rows behind the nodes, in node order (empty for flat lists).
    const QList<CategoryNode> &rows() const { return m_rows; }
    // The node of `code` (empty code: the root); nullptr when none.
    QTreeWidgetItem *FindNodeByCode(const QString &code) const;

    static QString codeOf(const QTreeWidgetItem *node);
    static QString nameOf(const QTreeWidgetItem *node);
    bool hasCurrent() const { return currentItem() != nullptr; }
    QString currentCode() const { return codeOf(currentItem()); }
    QString currentName() const { return nameOf(currentItem()); }

    // Selects the node of `code` and makes it visible; false when there is none.
    bool SelectCode(const QString &code);
    // Selects the root's first child (the root when it has none) and expands the root.
    void SelectFirstChildOrRoot();

private:
    QTreeWidgetItem *addNode(QTreeWidgetItem *parent, const QString &code, const QString &name);

    QTreeWidgetItem *m_root = nullptr;
    QList<CategoryNode> m_rows;
    QStringList m_codes; // code of every node in node order; the root first when there is one
    QList<QTreeWidgetItem *> m_nodes;
};
