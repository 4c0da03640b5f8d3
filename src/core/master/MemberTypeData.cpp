/*
 * Keeps the member type table: two fixed key/text lists for the drop-downs, one column table that
 * drives the select, insert and update statements, and the checks run before a row is stored or
 * deleted. List and Rows both read selectSql, so the grid and the struct rows come out in the same
 * code order. Save checks the required fields in screen order, then refuses an existing code on
 * add, then writes. Delete goes through the shared DeleteChecked rule.
 */
#include "MemberTypeData.h"

#include "DBFun.h"
#include "RecordSql.h"
#include "RecordColumns.h"
#include "Sql.h"

namespace MemberTypeData {

const QList<QPair<QString, QString>> &PricingModes()
{
    // A function-local static, built once on the first call, so the returned reference stays valid
    // for the rest of the program.
    static const QList<QPair<QString, QString>> modes = {{QStringLiteral("ZK"), QStringLiteral("使用折扣")},
                                                         {QStringLiteral("VIP"), QStringLiteral("使用会员价")},
                                                         {QStringLiteral("LS"), QStringLiteral("使用零售价")},
                                                         {QStringLiteral("XS"), QStringLiteral("使用批发价")}};
    return modes;
}

const QList<QPair<QString, QString>> &PointsModes()
{
    static const QList<QPair<QString, QString>> modes = {{QStringLiteral("NOT"), QStringLiteral("不参加积分")},
                                                         {QStringLiteral("JE"), QStringLiteral("按销售额积分")},
                                                         {QStringLiteral("SP"), QStringLiteral("按单品积分")}};
    return modes;
}

// The columns of MemberTypeRow and the member that holds each; the discount is kept to 4
// decimals, the yuan per point to 2.
static const QList<RecordColumn<MemberTypeRow>> columns = {
    {"typeno", &MemberTypeRow::typeno}, {"typename", &MemberTypeRow::typename_}, {"zkd", &MemberTypeRow::zkd, 4},
    {"zktype", &MemberTypeRow::zktype}, {"jfrate", &MemberTypeRow::jfrate, 2},   {"jftype", &MemberTypeRow::jftype}};

// The column list comes from the columns table, so a column added there changes the select, insert
// and update together.
static QString selectSql()
{
    return QStringLiteral("select %1 from membertype order by typeno")
        .arg(ColumnNames(columns).join(QStringLiteral(", ")));
}

QSqlQuery List()
{
    return OpenList(selectSql());
}

QList<MemberTypeRow> Rows()
{
    QList<MemberTypeRow> rows;
    // Rows reads by column name through ReadRecord, so zkd and jfrate arrive as doubles.
    SqlQuery q(selectSql());
    q.exec();
    while (q.next()) {
        MemberTypeRow r;
        ReadRecord(q, r, columns);
        rows << r;
    }
    return rows;
}

CheckResult Save(const MemberTypeRow &row, EditMode mode)
{
    // Each refusal names its field so the screen can focus it; a code of only spaces counts as
    // empty.
    auto refuse = [](const char *text, const char *field) {
        return CheckResult::Refuse(QString::fromUtf8(text), MsgKind::Refuse, QString::fromLatin1(field));
    };
    if (row.typeno.trimmed().isEmpty())
        return refuse("编码不能为空", "typeno");
    if (row.typename_.trimmed().isEmpty())
        return refuse("名称不能为空", "typename");
    if (row.zktype.trimmed().isEmpty())
        return refuse("使用方式不能为空", "zktype");
    if (row.jftype.trimmed().isEmpty())
        return refuse("积分类型不能为空", "jftype");
    try {
        // The code is checked for existence only on add; on modify, a missing code shows up
        // instead as an update that changes no rows.
        if (mode == EditMode::Add &&
            DBFun::RecordExists(QStringLiteral("membertype"), QStringLiteral("typeno"), row.typeno))
            return refuse("编码已存在", "typeno");
        // The update sets every column except typeno and matches on it, so a modified row keeps
        // its code.
        const QString sql =
            mode == EditMode::Add ? InsertSql("membertype", columns) : UpdateSql("membertype", columns, "typeno");
        // On modify, 0 rows means no type has that code; throwing DbError sends this case to the
        // same "保存失败" message as a database error.
        const int n = SqlQuery::run(sql, RecordValues(row, columns));
        if (n == 0)
            throw DbError(QStringLiteral("编码不存在"));
    } catch (const DbError &e) {
        return Failure("保存失败", e.message(), MsgKind::Error);
    }
    return CheckResult::Done();
}

CheckResult Delete(const QString &typeno, const Answers &yes)
{
    // Built once: MemberTypeInUse decides the refusal, then the confirmation is asked, then the
    // delete runs with the code bound to :key.
    static const DeleteRule rule{nullptr, DBFun::MemberTypeInUse, "正在使用，不允许删除！", "确认要删除吗？",
                                 "delete from membertype where typeno=:key"};
    return DeleteChecked(rule, typeno, yes);
}

} // namespace MemberTypeData
