/*
 * Serves two kinds of category, goods and seller, through one set of functions, with names
 * choosing the kind's table, member table, code-rule row and texts. Codes are hierarchical under a
 * code rule. TreeRows builds the tree from the stored codes, and Save, Delete and Choose check
 * requests against the rule and the tree. Each check returns a CheckResult: a refusal, a question
 * to confirm, a failure wrapping a DbError, or done.
 */
#include "CategoryData.h"

#include "DBFun.h"
#include "RecordSql.h"
#include "Sql.h"

#include <QHash>

namespace CategoryData {

namespace {

struct Names {
    const char *table;       // category table
    const char *members;     // table whose rows carry the category in typeno
    const char *codeRule;    // codes row
    const char *caption;     // editor caption and tree root
    const char *holdsRows;   // refusal: deleting a category that holds rows
    const char *parentHolds; // refusal: adding under a parent that holds rows
};

const Names &names(CategoryKind kind)
{
    static const Names goods{"goodstype",         "goods", "GOODSTYPE", "商品类别", "包含商品，不允许删除",
                             "上级编码已包含商品"};
    static const Names seller{"sellertype",        "seller", "SELLERTYPE", "厂商类别", "包含厂商，不允许删除",
                              "上级编码已包含厂商"};
    // Any kind other than Goods gets the seller names.
    return kind == CategoryKind::Goods ? goods : seller;
}

QString u(const char *s)
{
    return QString::fromUtf8(s);
}

} // namespace

MyFun::CodeRule LoadRule(CategoryKind kind)
{
    MyFun::CodeRule rule;
    DBFun::LoadCodeRule(u(names(kind).codeRule), rule);
    return rule;
}

QString EditorCaption(CategoryKind kind)
{
    return u(names(kind).caption);
}

QList<CategoryNode> TreeRows(CategoryKind kind, const MyFun::CodeRule &rule)
{
    QList<CategoryNode> rows;
    // Codes match whatever their case (the column is NOCASE): a child typed as "ab01" sits under
    // "AB", and its parentCode is the parent's stored code. Keyed by the upper-cased code.
    QHash<QString, QString> shown;
    SqlQuery q(QStringLiteral("select typeno, typename from %1 order by typeno").arg(u(names(kind).table)));
    q.exec();
    while (q.next()) {
        CategoryNode n;
        n.code = q.toString(0);
        n.name = q.toString(1);
        n.level = MyFun::CodeLevel(n.code, rule);
        // Level 0 means the code fits no level of the rule, so the row is not shown.
        if (n.level == 0)
            continue;
        if (n.level > 1) {
            // The parent code is the code without its last segment: if rule.len[1] is 2, the
            // level-2 code "ab01" drops 2 characters to "ab" and is looked up as "AB". Rows come
            // in code order, so parents are seen first. A row whose parent was not shown is
            // skipped, and so are its own descendants.
            const auto parent = shown.constFind(n.code.left(n.code.size() - rule.len[n.level - 1]).toUpper());
            if (parent == shown.cend())
                continue;
            n.parentCode = parent.value();
        }
        shown.insert(n.code.toUpper(), n.code);
        rows << n;
    }
    return rows;
}

const CategoryNode *FirstChild(const QList<CategoryNode> &rows, const QString &code)
{
    // Returns the first row, in code order, whose parentCode equals code; the pointer stays valid
    // only while rows is unchanged.
    for (const CategoryNode &n : rows)
        if (n.parentCode == code)
            return &n;
    return nullptr;
}

bool HasChildren(const QList<CategoryNode> &rows, const QString &code)
{
    return FirstChild(rows, code) != nullptr;
}

CheckResult CanModify(const QString &code)
{
    // The empty code is the tree root.
    if (code.isEmpty())
        return CheckResult::Refuse(QStringLiteral("根目录不允许修改"));
    return CheckResult::Done();
}

CheckResult Save(CategoryKind kind, const MyFun::CodeRule &rule, EditMode mode, const QString &code,
                 const QString &name)
{
    const Names &nm = names(kind);
    const QString typeno = QStringLiteral("typeno");
    if (code.trimmed().isEmpty())
        return CheckResult::Refuse(QStringLiteral("编码不能为空"), MsgKind::Info, typeno);
    if (name.trimmed().isEmpty())
        return CheckResult::Refuse(QStringLiteral("名称不能为空"), MsgKind::Info, QStringLiteral("typename"));
    try {
        // Add checks in this order: duplicate code, fit to the rule, then, from level 2 down, that
        // the parent exists and has no member rows. A category is never put under one that already
        // holds goods or sellers.
        if (mode == EditMode::Add) {
            if (DBFun::RecordExists(u(nm.table), typeno, code))
                return CheckResult::Refuse(QStringLiteral("编码已存在，不能重复"), MsgKind::Info, typeno);
            if (!MyFun::IsValidCode(code, rule))
                return CheckResult::Refuse(QStringLiteral("编码不符合规则"), MsgKind::Info, typeno);
            if (MyFun::CodeLevel(code, rule) >= 2) {
                const QString parent = MyFun::ParentCode(code, rule);
                if (!DBFun::RecordExists(u(nm.table), typeno, parent))
                    return CheckResult::Refuse(QStringLiteral("上级编码不存在"), MsgKind::Info, typeno);
                if (DBFun::RecordExists(u(nm.members), typeno, parent))
                    return CheckResult::Refuse(u(nm.parentHolds), MsgKind::Info, typeno);
            }
            SqlQuery::run(QStringLiteral("insert into %1(typeno,typename) values(:typeno,:typename)").arg(u(nm.table)),
                          {{QStringLiteral(":typeno"), code}, {QStringLiteral(":typename"), name}});
        } else {
            const int n =
                SqlQuery::run(QStringLiteral("update %1 set typename=:typename where typeno=:typeno").arg(u(nm.table)),
                              {{QStringLiteral(":typeno"), code}, {QStringLiteral(":typename"), name}});
            // Zero updated rows becomes a DbError, so a missing code gets the same failure reply
            // as a database error.
            if (n == 0)
                throw DbError(QStringLiteral("编码不存在"));
        }
    } catch (const DbError &e) {
        return Failure("保存失败", e.message(), MsgKind::Info);
    }
    return CheckResult::Done();
}

CheckResult Delete(CategoryKind kind, const MyFun::CodeRule &rule, const QString &code, const Answers &yes)
{
    const Names &nm = names(kind);
    if (code.isEmpty())
        return CheckResult::Refuse(QStringLiteral("根目录不允许删除"));
    try {
        // Children and members are checked before the question is asked; the caller confirms by
        // calling again with ConfirmDelete in yes.
        if (HasChildren(TreeRows(kind, rule), code))
            return CheckResult::Refuse(QStringLiteral("包含下级编码，不允许删除"));
        if (DBFun::RecordExists(u(nm.members), QStringLiteral("typeno"), code))
            return CheckResult::Refuse(u(nm.holdsRows));
        if (!yes.contains(Question::ConfirmDelete))
            return CheckResult::Ask(Question::ConfirmDelete, QStringLiteral("确认要删除编码吗？"));
        SqlQuery::run(QStringLiteral("delete from %1 where typeno=:no").arg(u(nm.table)),
                      {{QStringLiteral(":no"), code}});
    } catch (const DbError &e) {
        return Failure("删除失败", e.message(), MsgKind::Info);
    }
    return CheckResult::Done();
}

Pick Choose(CategoryKind kind, const QList<CategoryNode> &rows, bool nodeSelected, const QString &code,
            bool allowNonLeaf)
{
    Pick p;
    // Nothing is picked when no node is selected or when the goods root is selected. The seller
    // root has code "", so FirstChild finds the first level-1 row (its parentCode is empty) and
    // the picker descends to it.
    if (!nodeSelected || (kind == CategoryKind::Goods && code.isEmpty()))
        return p;
    const CategoryNode *child = FirstChild(rows, code);
    // A node with children moves the picker to its first child, unless non-leaf goods categories
    // are allowed; otherwise the code is returned with its name looked up from rows.
    if (child && !(kind == CategoryKind::Goods && allowNonLeaf)) {
        p.action = Pick::Descend;
        p.code = child->code;
        p.name = child->name;
        return p;
    }
    p.action = Pick::Return;
    p.code = code;
    for (const CategoryNode &n : rows)
        if (n.code == code)
            p.name = n.name;
    return p;
}

} // namespace CategoryData
