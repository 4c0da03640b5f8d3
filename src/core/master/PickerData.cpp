#include "PickerData.h"

#include "DBFun.h"
#include "GoodsData.h"
#include "MemberData.h"
#include "RecordSql.h"
#include "SellerData.h"
#include "Sql.h"

namespace PickerData {

// `select` + " where " + every column "like :t" joined by "or", ordered; empty text: no rows.
static QSqlQuery search(const QString &select, const QStringList &columns, const QString &order, const QString &text)
{
    if (text.isEmpty())
        return OpenList(select + QStringLiteral(" where 1=0"));
    QStringList terms;
    for (const QString &c : columns)
        terms << c + QStringLiteral(" like :t escape '\\'");
    return OpenList(select + QStringLiteral(" where ") + terms.join(QStringLiteral(" or ")) +
                        QStringLiteral(" order by ") + order,
                    {{QStringLiteral(":t"), LikeContains(text)}});
}

QSqlQuery GoodsByCategory(const QString &code)
{
    return GoodsData::ListByCategory(code);
}

QSqlQuery GoodsByBrand(const QString &brandno)
{
    // Brands are flat: a brand lists its own goods only (B1 does not list the goods of B10).
    return OpenList(GoodsData::SelectSql() + QStringLiteral(" where g.brandno=:brandno order by g.spno"),
                    {{QStringLiteral(":brandno"), brandno}});
}

QSqlQuery GoodsSearch(const QString &text)
{
    return GoodsSearch(text, -1);
}

QSqlQuery GoodsSearch(const QString &text, int limit)
{
    // The same match as the goods look-up of the editors and the till, through its search index.
    if (text.isEmpty())
        return OpenList(GoodsData::SelectSql() + QStringLiteral(" where 1=0"));
    QVariantMap params;
    const QString where = DBFun::GoodsSearchCondition(text, params);
    QString sql = GoodsData::SelectSql() + QStringLiteral(" where ") + where + QStringLiteral(" order by g.spno");
    if (limit >= 0) {
        sql += QStringLiteral(" limit :limit");
        params.insert(QStringLiteral(":limit"), limit);
    }
    return OpenList(sql, params);
}

QSqlQuery SellersByCategory(const QString &code)
{
    return SellerData::ListByCategory(code);
}

QSqlQuery SellersSearch(const QString &text)
{
    return search(SellerData::SelectSql(),
                  {QStringLiteral("s.sellerno"), QStringLiteral("s.sellername"), QStringLiteral("s.hlpcode")},
                  QStringLiteral("s.sellerno"), text);
}

QSqlQuery MembersByType(const QString &typeno)
{
    return OpenList(MemberData::SelectSql() + QStringLiteral(" where m.typeno=:typeno order by m.membercode"),
                    {{QStringLiteral(":typeno"), TextValue(typeno)}});
}

QSqlQuery MembersSearch(const QString &text)
{
    return search(MemberData::SelectSql(),
                  {QStringLiteral("m.membercode"), QStringLiteral("m.membername"), QStringLiteral("m.phone")},
                  QStringLiteral("m.membercode"), text);
}

} // namespace PickerData
