/*
 * Builds and queries a one-column category tree. FillTypeTree rebuilds every node from
 * CategoryData::TreeRows under a root whose code is empty, and records each node in m_nodes by its
 * code, so finding and selecting by code go through that hash rather than walking the tree. Each
 * node keeps its code and name in two item data roles, which CodeOf and NameOf read back; the root
 * holds empty strings for both. Every change of the current item is passed on as categoryChanged.
 */
#include "CategoryTreeView.h"

#include <QHeaderView>
#include <QStyle>

namespace {
// NameRole follows CodeRole, so it is Qt::UserRole + 1; both are read back only through CodeOf and
// NameOf.
enum Role { CodeRole = Qt::UserRole, NameRole };
}

CategoryTreeView::CategoryTreeView(QWidget *parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("tv"));
    setHeaderHidden(true);
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformRowHeights(true);
    connect(this, &QTreeWidget::currentItemChanged, this, [this] { emit categoryChanged(); });
}

void CategoryTreeView::FillTypeTree(CategoryKind kind, const MyFun::CodeRule &rule, const QString &rootCaption)
{
    QIcon icon;
    icon.addPixmap(style()->standardPixmap(QStyle::SP_DirClosedIcon), QIcon::Normal);
    icon.addPixmap(style()->standardPixmap(QStyle::SP_DirOpenIcon), QIcon::Selected);

    const QList<CategoryNode> rows = CategoryData::TreeRows(kind, rule);
    // Signals stay blocked for the whole refill, so clear() and the final setCurrentItem(nullptr)
    // emit no categoryChanged; the blocker lets go when the method returns.
    const QSignalBlocker quiet(this);
    setUpdatesEnabled(false);
    clear();
    m_nodes.clear();
    auto *top = new QTreeWidgetItem(this, {rootCaption});
    top->setIcon(0, icon);
    top->setData(0, CodeRole, QString());
    top->setData(0, NameRole, QString());
    // The root is keyed by the empty string, so rows whose parentCode is empty hang under it and
    // FindNodeByCode("") returns it.
    m_nodes.insert(QString(), top);
    // Parents come before their children; TreeRows has left out nodes without a parent.
    for (const CategoryNode &n : rows) {
        QTreeWidgetItem *parent = m_nodes.value(n.parentCode);
        if (!parent)
            continue;
        auto *node = new QTreeWidgetItem(parent, {CodeNameText(n.code, n.name)});
        node->setIcon(0, icon);
        node->setData(0, CodeRole, n.code);
        node->setData(0, NameRole, n.name);
        // With a duplicate code the later insert replaces the hash entry, so lookups find the last
        // such node and its children attach to it.
        m_nodes.insert(n.code, node);
    }
    setCurrentItem(nullptr);
    setUpdatesEnabled(true);
}

QTreeWidgetItem *CategoryTreeView::FindNodeByCode(const QString &code) const
{
    return m_nodes.value(code);
}

bool CategoryTreeView::SelectCode(const QString &code)
{
    QTreeWidgetItem *node = FindNodeByCode(code);
    if (!node)
        return false;
    // Every ancestor is expanded first so that the node can be shown before it is scrolled to.
    for (QTreeWidgetItem *p = node->parent(); p; p = p->parent())
        p->setExpanded(true);
    setCurrentItem(node);
    scrollToItem(node);
    return true;
}

void CategoryTreeView::SelectFirstCategory()
{
    QTreeWidgetItem *top = root();
    if (!top)
        return;
    top->setExpanded(true);
    // With no categories the root itself becomes current, and selectedCode then returns an empty
    // string.
    setCurrentItem(top->childCount() ? top->child(0) : top);
}

QString CategoryTreeView::CodeOf(const QTreeWidgetItem *node)
{
    return node ? node->data(0, CodeRole).toString() : QString();
}

QString CategoryTreeView::NameOf(const QTreeWidgetItem *node)
{
    return node ? node->data(0, NameRole).toString() : QString();
}

QString CategoryTreeView::selectedCode() const
{
    return CodeOf(currentItem());
}

QString CategoryTreeView::selectedName() const
{
    return NameOf(currentItem());
}
