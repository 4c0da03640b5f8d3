/*
 * Builds the retail report screens: the document list, a document's lines and payments, the
 * payment detail and summary, and the goods detail and summary, plus the list of payment methods.
 * Reports::Run maps an export name to one of these or to a stock report. Each report first sets
 * its columns with the RS helpers and returns only those when the range is not valid. It then adds
 * the optional filter clauses and either fills the rows or, for a paged screen, keeps the
 * statement with its key order. Each select list starts with the report's columns in order,
 * because RS::fill reads by position.
 */
#include "RetailReports.h"

#include "Dialect.h"
#include "DocTypes.h"
#include "ReportSql.h"
#include "Sql.h"
#include "StockReports.h"

namespace RetailReports {

using RS::col;
using RS::money;
using RS::qty;

namespace {
// The payment method and operator chosen on the payment reports (payments aliased d).
void paymentConditions(QString &sql, QVariantMap &p, const ReportFilter &f)
{
    // A payment method or operator that is left empty adds nothing.
    RS::condition(sql, p, f.skno, QStringLiteral(" and d.skno=:skno"), QStringLiteral(":skno"));
    RS::condition(sql, p, f.oper, QStringLiteral(" and m.psn_dj=:oper"), QStringLiteral(":oper"));
}

QVariantMap retailParams(const ReportFilter &f)
{
    QVariantMap p = RS::rangeParams(f);
    // Every retail report that uses these parameters limits m.djtype to DocTypes::Retail through
    // :djtype.
    p.insert(QStringLiteral(":djtype"), DocTypes::Retail);
    return p;
}
} // namespace

Report Documents(const ReportFilter &f)
{
    // The djdate footer shows the label and the djno footer the number of documents; score has no
    // sum, and pid is carried as a hidden numeric column.
    Report r = RS::make(
        QStringLiteral("DjLsQry"), QStringLiteral("零售单据列表"),
        {RS::footerText(col(QStringLiteral("djdate"), QStringLiteral("单据时间"), 140), QStringLiteral("单据数：")),
         RS::count(col(QStringLiteral("djno"), QStringLiteral("单据编号"), 120)),
         money(QStringLiteral("hjje"), QStringLiteral("合计金额")),
         money(QStringLiteral("skje"), QStringLiteral("实收金额")),
         money(QStringLiteral("zlje"), QStringLiteral("找零")),
         col(QStringLiteral("psn_dj"), QStringLiteral("操作员"), 80),
         col(QStringLiteral("membercode"), QStringLiteral("会员卡号"), 100),
         RS::noSum(qty(QStringLiteral("score"), QStringLiteral("本单积分"))), RS::hidden(QStringLiteral("pid"), true)});
    // An invalid range returns the columns with no rows and no statement.
    if (!RS::rangeValid(f))
        return r;
    QVariantMap p = retailParams(f);
    QString sql =
        QStringLiteral("select m.djdate, m.djno, m.hjje, m.skje, m.zlje, m.psn_dj, m.membercode, m.score, m.pid"
                       " from djm m where m.djdate between :sdt and :edt and m.djtype=:djtype");
    RS::condition(sql, p, f.djno, QStringLiteral(" and m.djno=:djno"), QStringLiteral(":djno"));
    RS::condition(sql, p, f.oper, QStringLiteral(" and m.psn_dj=:oper"), QStringLiteral(":oper"));
    RS::condition(sql, p, f.membercode, QStringLiteral(" and m.membercode=:mc"), QStringLiteral(":mc"));
    // The paged statement has no order by: ReportRows wraps it and orders on the keys djdate, then
    // pid.
    if (f.paged) { // in date order; a saved sale always has its date
        r.paged = PagedSource{sql, p, {QStringLiteral("djdate"), QStringLiteral("pid")}, true};
        return r;
    }
    // Uses the same order as the paged keys, so both ways show the rows in the same order.
    RS::fill(r, sql + QStringLiteral(" order by m.djdate, m.pid"), p);
    return r;
}

Report DocumentLines(qint64 pid)
{
    Report r = RS::make(QStringLiteral("DjLsQry"), QStringLiteral("明细数据"),
                        // Beside the payments on one page: narrow widths that numbers widen as
                        // their values need.
                        {col(QStringLiteral("spno"), QStringLiteral("商品编码"), 100),
                         col(QStringLiteral("spname"), QStringLiteral("商品名称"), 130),
                         col(QStringLiteral("spmodal"), QStringLiteral("商品型号"), 80),
                         RS::totalText(col(QStringLiteral("spdw"), QStringLiteral("商品单位"), 64)),
                         qty(QStringLiteral("sl"), QStringLiteral("数量"), 60),
                         RS::noSum(money(QStringLiteral("price1"), QStringLiteral("原价"), 70)),
                         RS::noSum(money(QStringLiteral("zkd"), QStringLiteral("折扣"), 50)),
                         RS::noSum(money(QStringLiteral("price"), QStringLiteral("单价"), 70)),
                         money(QStringLiteral("je"), QStringLiteral("金额"), 80),
                         col(QStringLiteral("opertype"), QStringLiteral("类型"), 50)});
    // A pid of 0 or less gives only the columns.
    if (pid <= 0)
        return r;
    // The left join keeps a line whose goods code has no goods row; its name, model and unit are
    // then empty. Lines come in their stored xh order.
    RS::fill(
        r,
        QStringLiteral("select d.spno, g.spname, g.spmodal, g.spdw, d.sl, d.price1, d.zkd, d.price, d.je, d.opertype"
                       " from djd d left join goods g on d.spno=g.spno where d.pid=:pid order by d.xh"),
        {{QStringLiteral(":pid"), pid}});
    return r;
}

Report DocumentPayments(qint64 pid)
{
    Report r = RS::make(QStringLiteral("DjLsQry"), QStringLiteral("收款数据"),
                        {RS::totalText(col(QStringLiteral("skname"), QStringLiteral("收款方式"), 72)),
                         money(QStringLiteral("skje"), QStringLiteral("收款金额"), 72),
                         col(QStringLiteral("skcode"), QStringLiteral("辅助代码"), 96)});
    if (pid <= 0)
        return r;
    // The payments of one document, in xh order.
    RS::fill(r, QStringLiteral("select skname, skje, skcode from djsk where pid=:pid order by xh"),
             {{QStringLiteral(":pid"), pid}});
    return r;
}

Report Payments(const ReportFilter &f)
{
    Report r = RS::make(QStringLiteral("LsskQry"), QStringLiteral("零售收款明细表"),
                        {col(QStringLiteral("djdate"), QStringLiteral("单据时间"), 140),
                         col(QStringLiteral("djno"), QStringLiteral("单据编号"), 120),
                         col(QStringLiteral("psn_dj"), QStringLiteral("操作员"), 80),
                         RS::totalText(col(QStringLiteral("skname"), QStringLiteral("收款方式"), 100)),
                         money(QStringLiteral("skje"), QStringLiteral("实收金额")),
                         col(QStringLiteral("skcode"), QStringLiteral("辅助代码"), 120)});
    if (!RS::rangeValid(f))
        return r;
    QVariantMap p = retailParams(f);
    // m.pid and d.xh are selected beyond the six columns: fill reads only as many values as there
    // are columns, and the paged keys need both fields.
    QString sql = QStringLiteral("select m.djdate, m.djno, m.psn_dj, d.skname, d.skje, d.skcode, m.pid, d.xh"
                                 " from djm m join djsk d on m.pid=d.pid"
                                 " where m.djdate between :sdt and :edt and m.djtype=:djtype");
    paymentConditions(sql, p, f);
    if (f.paged) {
        r.paged = PagedSource{sql, p, {QStringLiteral("djdate"), QStringLiteral("pid"), QStringLiteral("xh")}, true};
        return r;
    }
    RS::fill(r, sql + QStringLiteral(" order by m.djdate, m.pid, d.xh"), p);
    return r;
}

Report PaymentSummary(const ReportFilter &f)
{
    Report r = RS::make(QStringLiteral("LsskSum"), QStringLiteral("零售收款汇总表"),
                        {col(QStringLiteral("djdate"), QStringLiteral("单据日期"), 100),
                         col(QStringLiteral("psn_dj"), QStringLiteral("操作员"), 80),
                         RS::totalText(col(QStringLiteral("skname"), QStringLiteral("收款方式"), 100)),
                         money(QStringLiteral("skje"), QStringLiteral("实收金额")),
                         qty(QStringLiteral("cs"), QStringLiteral("次数"), 60)});
    if (!RS::rangeValid(f))
        return r;
    QVariantMap p = retailParams(f);
    // dayOf gives the day part of the timestamp in the database's own dialect, so payments are
    // grouped per day, operator and method.
    const QString day = Dialect::dayOf(QStringLiteral("m.djdate"));
    // cs counts the payment lines in each group and is summed in the footer like a quantity.
    QString sql = QStringLiteral("select %1 as djdate, m.psn_dj, d.skname, sum(d.skje) as skje, count(d.skname) as cs"
                                 " from djm m join djsk d on m.pid=d.pid"
                                 " where m.djdate between :sdt and :edt and m.djtype=:djtype")
                      .arg(day);
    paymentConditions(sql, p, f);
    // Grouping and order use the same day expression, so rows run by day, then operator, then
    // method.
    sql += QStringLiteral(" group by %1, m.psn_dj, d.skname order by %1, m.psn_dj, d.skname").arg(day);
    RS::fill(r, sql, p);
    return r;
}

Report GoodsLines(const ReportFilter &f)
{
    Report r = RS::make(QStringLiteral("LsspQry"), QStringLiteral("商品零售明细表"),
                        {col(QStringLiteral("djdate"), QStringLiteral("单据时间"), 140),
                         col(QStringLiteral("djno"), QStringLiteral("单据编号"), 110),
                         col(QStringLiteral("psn_dj"), QStringLiteral("操作员"), 70),
                         col(QStringLiteral("spno"), QStringLiteral("商品编码"), 110),
                         col(QStringLiteral("spname"), QStringLiteral("商品名称"), 140),
                         col(QStringLiteral("spmodal"), QStringLiteral("商品型号"), 90),
                         col(QStringLiteral("spdw"), QStringLiteral("商品单位"), 60),
                         RS::totalText(col(QStringLiteral("typename"), QStringLiteral("商品类别"), 90)),
                         qty(QStringLiteral("sl"), QStringLiteral("数量")),
                         RS::noSum(money(QStringLiteral("price1"), QStringLiteral("原价"))),
                         RS::noSum(qty(QStringLiteral("zkd"), QStringLiteral("折扣"), 60)),
                         RS::noSum(money(QStringLiteral("price"), QStringLiteral("单价"))),
                         money(QStringLiteral("je"), QStringLiteral("金额")),
                         col(QStringLiteral("opertype"), QStringLiteral("销售类型"), 70)});
    if (!RS::rangeValid(f))
        return r;
    QVariantMap p = retailParams(f);
    // The category's name looked up in the select list: the count and sums of a long list then
    // need no goods row, only the goods' code index.
    QString sql = QStringLiteral("select m.djdate, m.djno, m.psn_dj, d.spno, g.spname, g.spmodal, g.spdw,"
                                 " (select t.typename from goodstype t where t.typeno=g.typeno) as typename,"
                                 " d.sl, d.price1, d.zkd, d.price, d.je, d.opertype, m.pid, d.xh"
                                 " from djm m join djd d on m.pid=d.pid join goods g on d.spno=g.spno"
                                 " where m.djdate between :sdt and :edt and m.djtype=:djtype");
    // The category matches g.typeno by prefix; brand, goods code and document number are added
    // only when given.
    RS::categoryCondition(sql, p, f.typeno);
    RS::condition(sql, p, f.brandno, QStringLiteral(" and g.brandno=:brandno"), QStringLiteral(":brandno"));
    RS::condition(sql, p, f.spno, QStringLiteral(" and d.spno=:spno"), QStringLiteral(":spno"));
    RS::condition(sql, p, f.djno, QStringLiteral(" and m.djno=:djno"), QStringLiteral(":djno"));
    if (f.paged) {
        // Ordered by djdate, pid and xh, the same keys as the filled case below.
        r.paged = PagedSource{sql, p, {QStringLiteral("djdate"), QStringLiteral("pid"), QStringLiteral("xh")}, true};
        return r;
    }
    RS::fill(r, sql + QStringLiteral(" order by m.djdate, m.pid, d.xh"), p);
    return r;
}

Report GoodsSummary(const ReportFilter &f)
{
    Report r = RS::make(QStringLiteral("LsspSum"), QStringLiteral("商品零售汇总表"),
                        {col(QStringLiteral("spno"), QStringLiteral("商品编码"), 120),
                         col(QStringLiteral("spname"), QStringLiteral("商品名称"), 160),
                         col(QStringLiteral("spmodal"), QStringLiteral("商品型号"), 120),
                         col(QStringLiteral("spdw"), QStringLiteral("商品单位"), 80),
                         RS::totalText(col(QStringLiteral("typename"), QStringLiteral("商品类别"), 100)),
                         qty(QStringLiteral("sl"), QStringLiteral("数量")),
                         money(QStringLiteral("je"), QStringLiteral("金额")), RS::hidden(QStringLiteral("typeno"))});
    if (!RS::rangeValid(f))
        return r;
    // No :sdt or :edt is bound here: the range goes into the movement parts under names tagged r,
    // and :djtype filters the lines of each part.
    QVariantMap p{{QStringLiteral(":djtype"), DocTypes::Retail}};
    // Each part, month rows for the whole months and lines for the cut days, is summed per spno,
    // and then the parts are added together.
    const QString sums = RS::perGoods(RS::movementParts(f.sdt, f.edt, p, QStringLiteral("r")),
                                      {{QStringLiteral("sum(l.sl)"), QStringLiteral("sl")},
                                       {QStringLiteral("sum(l.je)"), QStringLiteral("je")}},
                                      QStringLiteral(" where l.djtype=:djtype"));
    // The inner join with goods keeps only sums whose code has a goods row, while the left join
    // keeps goods that have no category row.
    QString goods;
    // The category and brand clauses go into goods and land after where 1=1 as %1, while %2 takes
    // the summed parts; with no filters the condition is just 1=1.
    RS::categoryCondition(goods, p, f.typeno);
    RS::condition(goods, p, f.brandno, QStringLiteral(" and g.brandno=:brandno"), QStringLiteral(":brandno"));
    // Summed per goods first (whole months from the month rows), then named.
    RS::fill(r,
             QStringLiteral("select g.spno, g.spname, g.spmodal, g.spdw, t.typename, s.sl, s.je, g.typeno from (%2) s"
                            " join goods g on g.spno=s.spno left join goodstype t on g.typeno=t.typeno where 1=1%1"
                            " order by g.typeno, g.spno")
                 .arg(goods, sums),
             p);
    return r;
}

QList<QPair<QString, QString>> PayMethods()
{
    QList<QPair<QString, QString>> list;
    // Returns (skno, skname) pairs in code order; the list is empty when sktype has no rows.
    QSqlQuery q = OpenList(QStringLiteral("select skno, skname from sktype order by skno"));
    while (q.next())
        list.append({q.value(0).toString(), q.value(1).toString()});
    return list;
}

} // namespace RetailReports

namespace Reports {

QList<QPair<QString, QString>> ExportNames()
{
    // Export names in lower case, each paired with its display title; Run accepts the same names
    // in any case.
    return {{QStringLiteral("kcqry"), QStringLiteral("库存数量查询")},
            {QStringLiteral("kcsumcb"), QStringLiteral("库存成本分析")},
            {QStringLiteral("spmlb"), QStringLiteral("经营利润分析")},
            {QStringLiteral("djlsqry"), QStringLiteral("零售单据查询")},
            {QStringLiteral("lsskqry"), QStringLiteral("零售收款明细表")},
            {QStringLiteral("lssksum"), QStringLiteral("零售收款统计")},
            {QStringLiteral("lsspqry"), QStringLiteral("商品零售明细表")},
            {QStringLiteral("lsspsum"), QStringLiteral("商品零售汇总表")}};
}

bool Run(const QString &name, const ReportFilter &f, Report *out)
{
    // Lower-cased so that a name matches in any case. An unknown name returns false and leaves
    // *out unchanged; out must not be null.
    const QString n = name.toLower();
    if (n == QLatin1String("kcqry"))
        *out = StockReports::StockQuery(f);
    else if (n == QLatin1String("kcsumcb"))
        *out = StockReports::StockMovement(f);
    else if (n == QLatin1String("spmlb"))
        *out = StockReports::GrossMargin(f);
    else if (n == QLatin1String("djlsqry"))
        *out = RetailReports::Documents(f);
    else if (n == QLatin1String("lsskqry"))
        *out = RetailReports::Payments(f);
    else if (n == QLatin1String("lssksum"))
        *out = RetailReports::PaymentSummary(f);
    else if (n == QLatin1String("lsspqry"))
        *out = RetailReports::GoodsLines(f);
    else if (n == QLatin1String("lsspsum"))
        *out = RetailReports::GoodsSummary(f);
    else
        return false;
    return true;
}

} // namespace Reports
