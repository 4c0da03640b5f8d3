#include "GoodsFind.h"

#include "DBFun.h"
#include "GoodsData.h"
#include "RecordSql.h"

namespace GoodsFind {

QSqlQuery List(const QString &categoryCode, const QString &text)
{
    if (text.isEmpty())
        return GoodsData::ListByCategory(categoryCode);
    QVariantMap params;
    QString where = DBFun::GoodsSearchCondition(text, params);
    if (!categoryCode.isEmpty()) {
        where += QStringLiteral(" and g.typeno like :category escape '\\'");
        params.insert(QStringLiteral(":category"), LikePrefix(categoryCode));
    }
    return OpenList(GoodsData::SelectSql() + QStringLiteral(" where ") + where + QStringLiteral(" order by g.spno"),
                    params);
}

} // namespace GoodsFind
