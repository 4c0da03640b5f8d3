#pragma once
// Goods and vendor categories: the rows of a category tree, and adding, renaming and
// deleting categories with the checks of the category editors. A category's code is its
// parent's code followed by the characters of its own level (the table's code rule).

#include "CheckResult.h"
#include "MyFun.h"

#include <QList>
#include <QString>

enum class CategoryKind { Goods, Seller };

struct CategoryNode {
    QString code;
    QString name;
    int level = 0;      // 1 for a child of the root
    QString parentCode; // empty for level 1
};

namespace CategoryData {

// "GOODSTYPE" / "SELLERTYPE" read from the codes table; no levels when the row is missing.
MyFun::CodeRule LoadRule(CategoryKind kind);
// "商品类别" / "厂商类别": the editors' caption and root caption.
QString EditorCaption(CategoryKind kind);

// The nodes of the tree in code order: every parent before its children. Rows whose code
// fits no level, or whose parent is not in the tree, are left out.
QList<CategoryNode> TreeRows(CategoryKind kind, const MyFun::CodeRule &rule);
// True when a node of `rows` has `code` as its parent (empty code: the root).
bool HasChildren(const QList<CategoryNode> &rows, const QString &code);
// The first child of `code` in `rows` (empty code: the root); null when none.
const CategoryNode *FirstChild(const QList<CategoryNode> &rows, const QString &code);

// "修改" on the selected node: refused for the root (empty code).
CheckResult CanModify(const QString &code);
// "保存": adds a category (code and name) or renames one (name only; codes never change).
CheckResult Save(CategoryKind kind, const MyFun::CodeRule &rule, EditMode mode, const QString &code,
                 const QString &name);
// "删除": asks Question::ConfirmDelete before it deletes. After a deletion the screen fills
// the tree again and selects MyFun::ParentCode(code, rule) when that is not empty.
CheckResult Delete(CategoryKind kind, const MyFun::CodeRule &rule, const QString &code, const Answers &yes);

// "选中(Enter)" in a category picker on the node `code` (empty: the root; nodeSelected
// false: no node at all). Goods categories return only leaves unless allowNonLeaf and never
// the root; vendor categories return only leaves (a root without children returns empty).
struct Pick {
    enum Action { Nothing, Return, Descend };
    Action action = Nothing;
    QString code; // Return: the chosen code; Descend: the child to select (its parent expanded)
    QString name;
};
Pick Choose(CategoryKind kind, const QList<CategoryNode> &rows, bool nodeSelected, const QString &code,
            bool allowNonLeaf = false);

} // namespace CategoryData
