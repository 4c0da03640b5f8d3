#include "BrandData.h"

#include "DBFun.h"
#include "MasterSql.h"
#include "Sql.h"

namespace BrandData {

QSqlQuery List()
{
    return OpenList(QStringLiteral("select brandno, brandname from brand order by brandno"));
}

QList<BrandRow> Rows()
{
    QList<BrandRow> rows;
    SqlQuery q(QStringLiteral("select brandno, brandname from brand order by brandno"));
    q.exec();
    while (q.next())
        rows << BrandRow{q.toString(0), q.toString(1)};
    return rows;
}

CheckResult Save(const BrandRow &row, EditMode mode)
{
    if (row.brandno.trimmed().isEmpty())
        return CheckResult::Refuse(QStringLiteral("编码不能为空"), MsgKind::Refuse, QStringLiteral("brandno"));
    if (row.brandname.trimmed().isEmpty())
        return CheckResult::Refuse(QStringLiteral("名称不能为空"), MsgKind::Refuse, QStringLiteral("brandname"));
    try {
        if (mode == EditMode::Add) {
            if (DBFun::RecordExists(QStringLiteral("brand"), QStringLiteral("brandno"), row.brandno))
                return CheckResult::Refuse(QStringLiteral("编码已存在"), MsgKind::Refuse, QStringLiteral("brandno"));
            SqlQuery::run(QStringLiteral("insert into brand(brandno,brandname) values(:no,:name)"),
                          {{QStringLiteral(":no"), row.brandno}, {QStringLiteral(":name"), row.brandname}});
        } else if (SqlQuery::run(QStringLiteral("update brand set brandname=:name where brandno=:no"),
                                 {{QStringLiteral(":no"), row.brandno}, {QStringLiteral(":name"), row.brandname}})
                   == 0) {
            throw DbError(QStringLiteral("编码不存在"));
        }
    } catch (const DbError &e) {
        return Failure("保存失败", e.message(), MsgKind::Error);
    }
    return CheckResult::Done();
}

CheckResult Delete(const QString &brandno, const Answers &yes)
{
    static const DeleteRule rule{nullptr, DBFun::BrandInUse, "正在使用，不允许删除！", "确认要删除吗？",
                                 "delete from brand where brandno=:key"};
    return DeleteChecked(rule, brandno, yes);
}

} // namespace BrandData
