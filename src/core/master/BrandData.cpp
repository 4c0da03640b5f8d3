/*
 * Reads and writes the brand table: one select of brandno and brandname in code order serves both
 * the open query and the row list, while Save and Delete turn the editor's requests into checked
 * statements that answer with a CheckResult. The shared columns list pairs each column name with
 * its BrandRow member, so the select, insert, update and record reading all use the same column
 * order.
 */
#include "BrandData.h"

#include "DBFun.h"
#include "RecordSql.h"
#include "RecordColumns.h"
#include "Sql.h"

namespace BrandData {

// The columns of BrandRow and the member that holds each.
static const QList<RecordColumn<BrandRow>> columns = {{"brandno", &BrandRow::brandno},
                                                      {"brandname", &BrandRow::brandname}};

static QString selectSql()
{
    return QStringLiteral("select %1 from brand order by brandno").arg(ColumnNames(columns).join(QStringLiteral(", ")));
}

QSqlQuery List()
{
    return OpenList(selectSql());
}

QList<BrandRow> Rows()
{
    QList<BrandRow> rows;
    SqlQuery q(selectSql());
    q.exec();
    while (q.next()) {
        BrandRow r;
        // Each record is read through the same columns list that built selectSql, so value
        // positions match the select.
        ReadRecord(q, r, columns);
        rows << r;
    }
    return rows;
}

CheckResult Save(const BrandRow &row, EditMode mode)
{
    // A field that is blank after trimming is refused before any database access; the last
    // argument names the field the editor should return to.
    if (row.brandno.trimmed().isEmpty())
        return CheckResult::Refuse(QStringLiteral("编码不能为空"), MsgKind::Refuse, QStringLiteral("brandno"));
    if (row.brandname.trimmed().isEmpty())
        return CheckResult::Refuse(QStringLiteral("名称不能为空"), MsgKind::Refuse, QStringLiteral("brandname"));
    try {
        // Add refuses a duplicate code before inserting. Otherwise the update is keyed on brandno,
        // and zero affected rows means no stored row has that code; this becomes a DbError, so it
        // reaches the caller through the same failure path as database errors.
        if (mode == EditMode::Add) {
            if (DBFun::RecordExists(QStringLiteral("brand"), QStringLiteral("brandno"), row.brandno))
                return CheckResult::Refuse(QStringLiteral("编码已存在"), MsgKind::Refuse, QStringLiteral("brandno"));
            SqlQuery::run(InsertSql("brand", columns), RecordValues(row, columns));
        } else if (SqlQuery::run(UpdateSql("brand", columns, "brandno"), RecordValues(row, columns)) == 0) {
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
