/*
 * Builds the catalogue search's paged source on GoodsData::SelectSql: an optional text condition
 * and an optional category-prefix condition, joined with "and", with rows keyed and read in
 * goods-code order.
 */
#include "GoodsFind.h"

#include "DBFun.h"
#include "GoodsData.h"
#include "RecordSql.h"

namespace GoodsFind {

PagedSource List(const QString &categoryCode, const QString &text)
{
    PagedSource list;
    list.keyOrder = QStringList{QStringLiteral("spno")};
    list.seekable = true; // the goods code is the key and never empty
    QStringList where;
    if (!text.isEmpty())
        where.append(QLatin1Char('(') + DBFun::GoodsSearchCondition(text, list.params) + QLatin1Char(')'));
    if (!categoryCode.isEmpty()) {
        where.append(QStringLiteral("g.typeno like :category escape '\\'"));
        list.params.insert(QStringLiteral(":category"), LikePrefix(categoryCode));
    }
    list.select = GoodsData::SelectSql();
    if (!where.isEmpty())
        list.select += QStringLiteral(" where ") + where.join(QStringLiteral(" and "));
    return list;
}

} // namespace GoodsFind
