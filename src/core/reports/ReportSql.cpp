#include "ReportSql.h"

#include "MyFun.h"
#include "RecordSql.h"
#include "Dialect.h"
#include "Sql.h"

namespace RS {

void condition(QString &sql, QVariantMap &params, const QString &value, const QString &clause, const QString &name,
               const QString &bound)
{
    if (value.isEmpty())
        return;
    sql += clause;
    params.insert(name, bound.isEmpty() ? value : bound);
}

void categoryCondition(QString &sql, QVariantMap &params, const QString &typeno)
{
    condition(sql, params, typeno, QStringLiteral(" and g.typeno like :typeno escape '\\'"), QStringLiteral(":typeno"),
              LikePrefix(typeno));
}

bool rangeValid(const ReportFilter &f)
{
    return !f.columnsOnly && f.sdt.isValid() && f.edt.isValid() && f.sdt <= f.edt;
}

QVariantMap rangeParams(const ReportFilter &f)
{
    return {{QStringLiteral(":sdt"), MyFun::DayStartText(f.sdt)}, {QStringLiteral(":edt"), MyFun::DayEndText(f.edt)}};
}

void fill(Report &r, const QString &sql, const QVariantMap &params)
{
    QSqlQuery q = OpenList(sql, params);
    const int n = int(r.columns.size());
    while (q.next()) {
        QVariantList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row.append(Dialect::readValue(q.value(i)));
        r.rows.append(row);
    }
}

} // namespace RS
