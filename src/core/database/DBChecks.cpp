/*
 * Runs read-only database lookups: in-use checks before master rows are deleted, duplicate-name
 * checks before storing, and goods or seller searches by text. Each query goes through SqlQuery
 * with bound values. RecordExists builds table and column names into its statement only from a
 * fixed set of pairs.
 */
#include "DBFun.h"
#include "Dialect.h"
#include "Sql.h"

#include <QSet>

namespace DBFun {

// True when the statement (one bound parameter :v) returns a row.
static bool anyRow(const QString &sql, const QString &value)
{
    // Binds the value as :v; any first row means true.
    SqlQuery q(sql);
    q.bind(QStringLiteral(":v"), value).exec();
    return q.next();
}

static bool anyRow(std::initializer_list<const char *> sqls, const QString &value)
{
    // The tables are checked in order, stopping at the first with a row.
    for (const char *s : sqls)
        if (anyRow(QString::fromLatin1(s), value))
            return true;
    return false;
}

bool OperatorInUse(const QString &opername)
{
    // Documents record their maker by name in psn_dj, so the name is what gets looked up.
    if (anyRow({"select 1 from djm where psn_dj=:v limit 1", "select 1 from djm2 where psn_dj=:v limit 1"}, opername))
        return true;
    // The expense documents may be missing from an older database; then the documents answer alone.
    for (const char *table : {"djmfee", "djmfee2"}) {
        // The statement from tableExists() is run with the table name bound as :v, before that
        // table is queried.
        if (anyRow(Dialect::tableExists(), QLatin1String(table)) &&
            anyRow(QStringLiteral("select 1 from %1 where psn_dj=:v limit 1").arg(QLatin1String(table)), opername))
            return true;
    }
    return false;
}

bool PayMethodInUse(const QString &skno)
{
    // Payment lines in djsk or djsk2 keep a payment method in use.
    return anyRow({"select 1 from djsk where skno=:v limit 1", "select 1 from djsk2 where skno=:v limit 1"}, skno);
}

bool MemberTypeInUse(const QString &typeno)
{
    return anyRow({"select 1 from member where typeno=:v limit 1"}, typeno);
}

bool BrandInUse(const QString &brandno)
{
    return anyRow({"select 1 from goods where brandno=:v limit 1"}, brandno);
}

bool GoodsInUse(const QString &spno)
{
    // A held sale counts: it is recalled with its goods.
    return anyRow({"select 1 from djd where spno=:v limit 1", "select 1 from djd2 where spno=:v limit 1",
                   "select 1 from djd3 where spno=:v limit 1", "select 1 from bala where spno=:v limit 1"},
                  spno);
}

bool SellerInUse(const QString &sellerno)
{
    return anyRow({"select 1 from djm where sellerno=:v limit 1", "select 1 from djm2 where sellerno=:v limit 1"},
                  sellerno);
}

QString MemberInUseCondition(const QString &membercode)
{
    // The code is inserted as text, so the caller passes a parameter name or expression.
    // MemberInUse passes ":v".
    return QStringLiteral("(exists(select 1 from djm where membercode=%1) or exists(select 1 from djm2 where"
                          " membercode=%1))")
        .arg(membercode);
}

bool MemberInUse(const QString &membercode)
{
    return anyRow(QStringLiteral("select 1 where ") + MemberInUseCondition(QStringLiteral(":v")), membercode);
}

bool RecordExists(const QString &table, const QString &column, const QString &value)
{
    // Names are never taken from outside: only these pairs can be asked about.
    static const QSet<QString> allowed = {
        QStringLiteral("goods.spno"),      QStringLiteral("goods.typeno"),      QStringLiteral("goods.brandno"),
        QStringLiteral("goods.barcode"),   QStringLiteral("goodstype.typeno"),  QStringLiteral("sellertype.typeno"),
        QStringLiteral("seller.typeno"),   QStringLiteral("seller.sellerno"),   QStringLiteral("member.membercode"),
        QStringLiteral("member.typeno"),   QStringLiteral("membertype.typeno"), QStringLiteral("brand.brandno"),
        QStringLiteral("operator.operno"), QStringLiteral("operator.opername"), QStringLiteral("sktype.skno"),
        QStringLiteral("bala.spno"),       QStringLiteral("djm.pid"),           QStringLiteral("djm.djno"),
    };
    const QString key = table + QLatin1Char('.') + column;
    // An unlisted pair throws DbError before any statement is built.
    if (!allowed.contains(key))
        throw DbError(QStringLiteral("不支持的检查：%1").arg(key));
    return anyRow(QStringLiteral("select 1 from %1 where %2=:v limit 1").arg(table, column), value);
}

bool DuplicateGoods(const QString &spno, const QString &spname, const QString &spmodal)
{
    // The name must match exactly, and the model matches ignoring case, with a missing model read
    // as empty. Goods with the same spno are excluded, so modifying a product never finds itself.
    SqlQuery q(QStringLiteral("select 1 from goods where spname=:spname and coalesce(spmodal,'')=:spmodal collate "
                              "nocase and spno<>:spno limit 1"));
    q.bind(QStringLiteral(":spname"), spname)
        .bind(QStringLiteral(":spmodal"), spmodal)
        .bind(QStringLiteral(":spno"), spno);
    return q.exec().next();
}

bool DuplicateSellerName(const QString &sellerno, const QString &sellername)
{
    // Another seller with exactly the same name counts as a duplicate.
    SqlQuery q(QStringLiteral("select 1 from seller where sellername=:sellername and sellerno<>:sellerno limit 1"));
    q.bind(QStringLiteral(":sellername"), sellername).bind(QStringLiteral(":sellerno"), sellerno);
    return q.exec().next();
}

bool DuplicateMemberName(const QString &membercode, const QString &membername)
{
    SqlQuery q(QStringLiteral("select 1 from member where membername=:membername and membercode<>:membercode limit 1"));
    q.bind(QStringLiteral(":membername"), membername).bind(QStringLiteral(":membercode"), membercode);
    return q.exec().next();
}

bool HasDocuments()
{
    // Counts the rows of djm; any count above zero means documents exist.
    return SqlQuery::scalar(QStringLiteral("select count(*) from djm")).toLongLong() > 0;
}

// The text anywhere in code, name, model, bar code or help code, bound as :t.
static const QString &goodsContains()
{
    static const QStringList columns{QStringLiteral("g.spno"), QStringLiteral("g.spname"), QStringLiteral("g.spmodal"),
                                     QStringLiteral("g.barcode"), QStringLiteral("g.hlpcode")};
    return Dialect::containsAnyText(columns);
}

QString GoodsSearchCondition(const QString &text, QVariantMap &params)
{
    // The search text is bound as :t after LikeContains prepares it.
    params.insert(QStringLiteral(":t"), LikeContains(text));
    const QString &contains = goodsContains();
    // The dialect may add its own condition and parameters to params; when it adds none, only the
    // contains test applies.
    const QString index = Dialect::goodsIndexFilter(text, params);
    return index.isEmpty() ? contains : index + QStringLiteral(" and ") + contains;
}

int FindGoods(const QString &text, QString &code)
{
    QVariantMap params;
    const QString where = GoodsSearchCondition(text, params);
    SqlQuery q(QStringLiteral("select g.spno from goods g where ") + where);
    // Every parameter gathered above is bound, including those from the dialect.
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.bind(it.key(), it.value());
    q.exec();
    int n = 0;
    // All matches are counted, while code takes the first row's spno; three matches return 3. With
    // none, code is left untouched.
    while (q.next()) {
        if (n == 0)
            code = q.toString(0);
        ++n;
    }
    return n;
}

int FindSeller(const QString &text, QString &code, QString &name)
{
    // The same :t is tested against number, name and help code, with backslash as the LIKE escape.
    SqlQuery q(QStringLiteral("select sellerno, sellername from seller where sellerno like :t escape '\\'"
                              " or sellername like :t escape '\\' or hlpcode like :t escape '\\'"));
    q.bind(QStringLiteral(":t"), LikeContains(text)).exec();
    int n = 0;
    while (q.next()) {
        if (n == 0) {
            code = q.toString(0);
            name = q.toString(1);
        }
        ++n;
    }
    return n;
}

double MemberPoints(const QString &membercode)
{
    // Opening and accumulated points are added, each null read as 0. An unknown member gets 0.
    SqlQuery q(QStringLiteral(
        "select coalesce(qcscore,0)+coalesce(hjscore,0) as score from member where membercode=:membercode"));
    q.bind(QStringLiteral(":membercode"), membercode).exec();
    return q.next() ? q.toDouble(0) : 0.0;
}

QString ModuleName(int moduleid)
{
    SqlQuery q(QStringLiteral("select modulename from modules where moduleid=:moduleid"));
    q.bind(QStringLiteral(":moduleid"), moduleid).exec();
    // An unknown module id gives an empty name.
    return q.next() ? q.toString(0) : QString();
}

} // namespace DBFun
