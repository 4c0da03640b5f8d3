#include "MemberTypeData.h"

#include "DBFun.h"
#include "MasterSql.h"
#include "Sql.h"

namespace MemberTypeData {

const QList<QPair<QString, QString>> &PricingModes()
{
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

static const char *selectSql = "select typeno, typename, zkd, zktype, jfrate, jftype from membertype order by typeno";

QSqlQuery List()
{
    return OpenList(QString::fromLatin1(selectSql));
}

QList<MemberTypeRow> Rows()
{
    QList<MemberTypeRow> rows;
    SqlQuery q(QString::fromLatin1(selectSql));
    q.exec();
    while (q.next()) {
        MemberTypeRow r;
        r.typeno = q.toString(0);
        r.typename_ = q.toString(1);
        r.zkd = q.toDouble(2);
        r.zktype = q.toString(3);
        r.jfrate = q.toDouble(4);
        r.jftype = q.toString(5);
        rows << r;
    }
    return rows;
}

CheckResult Save(const MemberTypeRow &row, EditMode mode)
{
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
        if (mode == EditMode::Add && DBFun::RecordExists(QStringLiteral("membertype"), QStringLiteral("typeno"), row.typeno))
            return refuse("编码已存在", "typeno");
        const QString sql = mode == EditMode::Add
            ? QStringLiteral("insert into membertype(typeno,typename,zkd,zktype,jfrate,jftype)"
                             " values(:typeno,:typename,:zkd,:zktype,:jfrate,:jftype)")
            : QStringLiteral("update membertype set typename=:typename,zkd=:zkd,zktype=:zktype,jfrate=:jfrate,"
                             "jftype=:jftype where typeno=:typeno");
        const int n = SqlQuery::run(sql, {{QStringLiteral(":typeno"), row.typeno},
                                          {QStringLiteral(":typename"), row.typename_},
                                          {QStringLiteral(":zkd"), MyFun::RoundMoney(4, row.zkd)},
                                          {QStringLiteral(":zktype"), row.zktype},
                                          {QStringLiteral(":jfrate"), MyFun::RoundMoney(2, row.jfrate)},
                                          {QStringLiteral(":jftype"), row.jftype}});
        if (n == 0)
            throw DbError(QStringLiteral("编码不存在"));
    } catch (const DbError &e) {
        return Failure("保存失败", e.message(), MsgKind::Error);
    }
    return CheckResult::Done();
}

CheckResult Delete(const QString &typeno, const Answers &yes)
{
    static const DeleteRule rule{nullptr, DBFun::MemberTypeInUse, "正在使用，不允许删除！", "确认要删除吗？",
                                 "delete from membertype where typeno=:key"};
    return DeleteChecked(rule, typeno, yes);
}

} // namespace MemberTypeData
