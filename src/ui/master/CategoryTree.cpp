/*
 * Extends QTreeWidget for category pickers, editors and lists. Each node's code and name are kept
 * in item data roles and in two parallel lists, m_codes and m_nodes, in the order nodes are added.
 * Both fill methods clear everything, may add a root with an empty code, and add nodes through
 * addNode, which appends to both lists. FindNodeByCode searches m_codes and returns the node at
 * the same index. In FillTypeTree, a row whose parent has not been added by then is left out.
 */
#include "CategoryTree.h"

#include "MasterScreen.h"

namespace {
// The roles for the code and the name; NameRole is UserRole + 1.
enum { CodeRole = Qt::UserRole, NameRole };
}

CategoryTree::CategoryTree(QWidget *parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setExpandsOnDoubleClick(false);
    setUniformRowHeights(true);
}

QTreeWidgetItem *CategoryTree::addNode(QTreeWidgetItem *parent, const QString &code, const QString &name)
{
    // A null parent makes a top-level item, which FillFlat uses when there is no root.
    auto *node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    node->setText(0, CodeNameText(code, name));
    node->setData(0, CodeRole, code);
    node->setData(0, NameRole, name);
    // m_codes and m_nodes grow together, so an index into one names the same node in the other.
    m_codes << code;
    m_nodes << node;
    return node;
}

void CategoryTree::FillTypeTree(CategoryKind kind, const MyFun::CodeRule &rule, const QString &rootCaption)
{
    const QList<CategoryNode> rows = CategoryData::TreeRows(kind, rule);
    // Repainting stays off while the tree is rebuilt and is turned back on at the end.
    setUpdatesEnabled(false);
    clear();
    m_codes.clear();
    m_nodes.clear();
    m_rows = rows;
    m_root = new QTreeWidgetItem(this, {rootCaption});
    m_root->setData(0, CodeRole, QString());
    m_root->setData(0, NameRole, QString());
    m_codes << QString();
    m_nodes << m_root;
    for (const CategoryNode &n : rows) {
        // Level-1 rows hang under the root, and deeper rows look up their parent among the nodes
        // added so far.
        QTreeWidgetItem *parent = n.level == 1 ? m_root : FindNodeByCode(n.parentCode);
        if (parent)
            addNode(parent, n.code, n.name);
    }
    m_root->setExpanded(true);
    SetFolderIcons(this);
    // No node is left current, so the caller chooses one afterwards.
    setCurrentItem(nullptr);
    setUpdatesEnabled(true);
}

void CategoryTree::FillFlat(const QList<QPair<QString, QString>> &items, const QString &rootCaption)
{
    setUpdatesEnabled(false);
    clear();
    m_codes.clear();
    m_nodes.clear();
    m_rows.clear();
    m_root = nullptr;
    if (!rootCaption.isEmpty()) {
        m_root = new QTreeWidgetItem(this, {rootCaption});
        m_root->setData(0, CodeRole, QString());
        m_root->setData(0, NameRole, QString());
        m_codes << QString();
        m_nodes << m_root;
    }
    for (const auto &item : items)
        addNode(m_root, item.first, item.second);
    if (m_root)
        m_root->setExpanded(true);
    SetFolderIcons(this);
    setCurrentItem(nullptr);
    setUpdatesEnabled(true);
}

QTreeWidgetItem *CategoryTree::FindNodeByCode(const QString &code) const
{
    // A flat list without root has no node of the empty code.
    const int at = MyFun::FindNodeByCode(m_codes, code);
    return at < 0 ? nullptr : m_nodes.at(at);
}

QString CategoryTree::codeOf(const QTreeWidgetItem *node)
{
    return node ? node->data(0, CodeRole).toString() : QString();
}

QString CategoryTree::nameOf(const QTreeWidgetItem *node)
{
    return node ? node->data(0, NameRole).toString() : QString();
}

bool CategoryTree::SelectCode(const QString &code)
{
    QTreeWidgetItem *node = FindNodeByCode(code);
    if (!node)
        return false;
    // Every ancestor is expanded so the node can be seen.
    for (QTreeWidgetItem *p = node->parent(); p; p = p->parent())
        p->setExpanded(true);
    setCurrentItem(node);
    scrollToItem(node);
    return true;
}

void CategoryTree::SelectFirstChildOrRoot()
{
    // A flat list without a root selects nothing.
    if (!m_root)
        return;
    m_root->setExpanded(true);
    setCurrentItem(m_root->childCount() > 0 ? m_root->child(0) : m_root);
}
