#include "GoodsData.h"

#include "DBFun.h"
#include "MasterSql.h"
#include "Pinyin.h"
#include "Sql.h"

namespace GoodsData {

CheckResult CanAdd(const QString &categoryCode)
{
    if (categoryCode.isEmpty())
        return CheckResult::Refuse(QStringLiteral("请选择具体类别"));
    return CheckResult::Done();
}

static void write(const GoodsRow &r, EditMode mode)
{
    const QString sql = mode == EditMode::Add
        ? QStringLiteral("insert into goods(spno,spname,spmodal,spdw,hlpcode,barcode,typeno,brandno,inprice,xsprice,"
                         "lsprice,vipprice,score,mm) values(:spno,:spname,:spmodal,:spdw,:hlpcode,:barcode,:typeno,"
                         ":brandno,:inprice,:xsprice,:lsprice,:vipprice,:score,:mm)")
        : QStringLiteral("update goods set spname=:spname,spmodal=:spmodal,spdw=:spdw,hlpcode=:hlpcode,"
                         "barcode=:barcode,typeno=:typeno,brandno=:brandno,inprice=:inprice,xsprice=:xsprice,"
                         "lsprice=:lsprice,vipprice=:vipprice,score=:score,mm=:mm where spno=:spno");
    const int n = SqlQuery::run(sql, {{QStringLiteral(":spno"), r.spno},
                                      {QStringLiteral(":spname"), TextValue(r.spname)},
                                      {QStringLiteral(":spmodal"), TextValue(r.spmodal)},
                                      {QStringLiteral(":spdw"), TextValue(r.spdw)},
                                      {QStringLiteral(":hlpcode"), TextValue(r.hlpcode)},
                                      {QStringLiteral(":barcode"), TextValue(r.barcode)},
                                      {QStringLiteral(":typeno"), r.typeno},
                                      {QStringLiteral(":brandno"), TextValue(r.brandno)},
                                      {QStringLiteral(":inprice"), MyFun::RoundMoney(2, r.inprice)},
                                      {QStringLiteral(":xsprice"), MyFun::RoundMoney(2, r.xsprice)},
                                      {QStringLiteral(":lsprice"), MyFun::RoundMoney(2, r.lsprice)},
                                      {QStringLiteral(":vipprice"), MyFun::RoundMoney(2, r.vipprice)},
                                      {QStringLiteral(":score"), MyFun::RoundMoney(2, r.score)},
                                      {QStringLiteral(":mm"), TextValue(r.mm)}});
    if (n == 0)
        throw DbError(QStringLiteral("商品不存在"));
}

CheckResult Save(GoodsRow &row, EditMode mode, const Answers &yes)
{
    row.spno = row.spno.trimmed();
    if (row.spno.isEmpty())
        return CheckResult::Refuse(QStringLiteral("商品编码不能为空"), MsgKind::Info, QStringLiteral("spno"));
    if (row.spname.trimmed().isEmpty())
        return CheckResult::Refuse(QStringLiteral("商品名称不能为空"), MsgKind::Info, QStringLiteral("spname"));
    if (row.typeno.isEmpty())
        return CheckResult::Refuse(QStringLiteral("商品类别不能为空"), MsgKind::Info, QStringLiteral("typeno"));
    try {
        if (mode == EditMode::Add && DBFun::RecordExists(QStringLiteral("goods"), QStringLiteral("spno"), row.spno))
            return CheckResult::Refuse(QStringLiteral("商品编码已存在，不能重复"), MsgKind::Info, QStringLiteral("spno"));
        if (!yes.contains(Question::DuplicateGoods) && DBFun::DuplicateGoods(row.spno, row.spname, TextValue(row.spmodal).toString()))
            return CheckResult::Ask(Question::DuplicateGoods, QStringLiteral("相同名称和型号的商品已存在，继续保存吗？"));
        if (row.hlpcode.trimmed().isEmpty())
            row.hlpcode = Pinyin::Initials(row.spname);
        write(row, mode);
    } catch (const DbError &e) {
        return Failure("保存错误", e.message(), MsgKind::Error);
    }
    return CheckResult::Done();
}

CheckResult Delete(const QString &spno, const Answers &yes)
{
    static const DeleteRule rule{"请选择商品", DBFun::GoodsInUse, "商品正在使用，不能删除", "确定要删除吗？",
                                 "delete from goods where spno=:key"};
    return DeleteChecked(rule, spno, yes);
}

QString SelectSql()
{
    return QStringLiteral("select g.spno, g.spname, g.spmodal, g.spdw, g.hlpcode, g.barcode, g.typeno, t.typename,"
                          " g.brandno, b.brandname, g.inprice, g.xsprice, g.lsprice, g.vipprice, g.score, g.mm"
                          " from goods g left join goodstype t on t.typeno=g.typeno"
                          " left join brand b on b.brandno=g.brandno");
}

std::optional<GoodsRow> Load(const QString &spno)
{
    SqlQuery q(SelectSql() + QStringLiteral(" where g.spno=:spno"));
    q.bind(QStringLiteral(":spno"), spno).exec();
    if (!q.next())
        return std::nullopt;
    GoodsRow r;
    r.spno = q.toString(0);
    r.spname = q.toString(1);
    r.spmodal = q.toString(2);
    r.spdw = q.toString(3);
    r.hlpcode = q.toString(4);
    r.barcode = q.toString(5);
    r.typeno = q.toString(6);
    r.typename_ = q.toString(7);
    r.brandno = q.toString(8);
    r.brandname = q.toString(9);
    r.inprice = q.toDouble(10);
    r.xsprice = q.toDouble(11);
    r.lsprice = q.toDouble(12);
    r.vipprice = q.toDouble(13);
    r.score = q.toDouble(14);
    r.mm = q.toString(15);
    return r;
}

GoodsRow NextAfterAdd(const GoodsRow &saved)
{
    GoodsRow r;
    r.spdw = saved.spdw;
    r.typeno = saved.typeno;
    r.typename_ = saved.typename_;
    r.brandno = saved.brandno;
    r.brandname = saved.brandname;
    r.score = saved.score;
    return r;
}

QSqlQuery ListByCategory(const QString &code)
{
    if (code.isEmpty())
        return OpenList(SelectSql() + QStringLiteral(" order by g.spno"));
    return OpenList(SelectSql() + QStringLiteral(" where g.typeno like :p escape '\\' order by g.spno"),
                    {{QStringLiteral(":p"), LikePrefix(code)}});
}

} // namespace GoodsData
