#include "PickerData.h"

#include "DBFun.h"
#include "GoodsData.h"
#include "GoodsFind.h"
#include "MemberData.h"
#include "RecordSql.h"
#include "SellerData.h"
#include "Sql.h"

namespace PickerData {

namespace {
// A list of `select` keyed by `key` (a code: never empty).
PagedSource list(const QString &select, const QString &key, const QVariantMap &params = {})
{
    return PagedSource{select, params, {key}, true};
}

// `select` + " where " + every column "like :t" joined by "or"; empty text: no rows.
PagedSource search(const QString &select, const QStringList &columns, const QString &key, const QString &text)
{
    if (text.isEmpty())
        return list(select + QStringLiteral(" where 1=0"), key);
    QStringList terms;
    for (const QString &c : columns)
        terms << c + QStringLiteral(" like :t escape '\\'");
    return list(select + QStringLiteral(" where ") + terms.join(QStringLiteral(" or ")), key,
                {{QStringLiteral(":t"), LikeContains(text)}});
}

// Code prefix of a category (the root's empty code: everything).
PagedSource byCategory(const QString &select, const QString &column, const QString &key, const QString &code)
{
    if (code.isEmpty())
        return list(select, key);
    return list(select + QStringLiteral(" where %1 like :p escape '\\'").arg(column), key,
                {{QStringLiteral(":p"), LikePrefix(code)}});
}
} // namespace

PagedSource GoodsByCategory(const QString &code)
{
    return GoodsFind::List(code, QString());
}

PagedSource GoodsByBrand(const QString &brandno)
{
    // Brands are flat: a brand lists its own goods only (B1 does not list the goods of B10).
    return list(GoodsData::SelectSql() + QStringLiteral(" where g.brandno=:brandno"), QStringLiteral("spno"),
                {{QStringLiteral(":brandno"), brandno}});
}

PagedSource GoodsSearch(const QString &text)
{
    return GoodsSearch(text, -1);
}

PagedSource GoodsSearch(const QString &text, int limit)
{
    // The same match as the goods look-up of the editors and the till, through its search index.
    if (text.isEmpty())
        return list(GoodsData::SelectSql() + QStringLiteral(" where 1=0"), QStringLiteral("spno"));
    QVariantMap params;
    const QString where = DBFun::GoodsSearchCondition(text, params);
    QString sql = GoodsData::SelectSql() + QStringLiteral(" where ") + where;
    if (limit >= 0) {
        sql += QStringLiteral(" order by g.spno limit :limit");
        params.insert(QStringLiteral(":limit"), limit);
    }
    return list(sql, QStringLiteral("spno"), params);
}

PagedSource SellersByCategory(const QString &code)
{
    return byCategory(SellerData::SelectSql(), QStringLiteral("s.typeno"), QStringLiteral("sellerno"), code);
}

PagedSource SellersSearch(const QString &text)
{
    return search(SellerData::SelectSql(),
                  {QStringLiteral("s.sellerno"), QStringLiteral("s.sellername"), QStringLiteral("s.hlpcode")},
                  QStringLiteral("sellerno"), text);
}

PagedSource MembersByType(const QString &typeno)
{
    return list(MemberData::SelectSql() + QStringLiteral(" where m.typeno=:typeno"), QStringLiteral("membercode"),
                {{QStringLiteral(":typeno"), TextValue(typeno)}});
}

PagedSource MembersSearch(const QString &text)
{
    return search(MemberData::SelectSql(),
                  {QStringLiteral("m.membercode"), QStringLiteral("m.membername"), QStringLiteral("m.phone")},
                  QStringLiteral("membercode"), text);
}

} // namespace PickerData
