/*
 * Builds the stock and profit reports from the stock balance table (bala), the goods and category
 * tables and document lines summed by the RS helpers. Each report function first declares its
 * columns with RS::make. It returns only those columns when the filter asks for that or the date
 * range is invalid, and otherwise runs SQL whose named parameters are gathered in a QVariantMap.
 * StockMovement builds its rows in memory in four steps: opening rows from bala, two per-goods
 * passes (before the range, then within it) merged into those rows by code through rowFor, names
 * for goods found only in documents, and the closing figures. DailyMargin and TopGoodsByProfit
 * share one from/where fragment built by chartLines.
 */
#include "StockReports.h"

#include "CostCalc.h"
#include "Dialect.h"
#include "DocTypes.h"
#include "MyFun.h"
#include "ReportSql.h"
#include "Sql.h"

#include <QHash>
#include <cmath>

namespace StockReports {

using RS::col;
using RS::money;
using RS::qty;

Report StockQuery(const ReportFilter &f)
{
    Report r =
        RS::make(QStringLiteral("KcQry"), QStringLiteral("库存数量汇总表"),
                 {col(QStringLiteral("spno"), QStringLiteral("商品编码"), 120),
                  col(QStringLiteral("spname"), QStringLiteral("商品名称"), 160),
                  col(QStringLiteral("spmodal"), QStringLiteral("商品型号"), 120),
                  col(QStringLiteral("spdw"), QStringLiteral("商品单位"), 80),
                  col(QStringLiteral("typename"), QStringLiteral("商品类别"), 120),
                  qty(QStringLiteral("qcsl"), QStringLiteral("期初数量")),
                  qty(QStringLiteral("grsl"), QStringLiteral("进货数量")),
                  qty(QStringLiteral("pdsl"), QStringLiteral("盘点数量")),
                  qty(QStringLiteral("lssl"), QStringLiteral("零售数量")),
                  qty(QStringLiteral("qmsl"), QStringLiteral("库存数量")), RS::hidden(QStringLiteral("typeno"))});
    // With columnsOnly the caller gets the column layout with no rows, and no query runs.
    if (f.columnsOnly)
        return r;
    // The qmsl column is the opening quantity plus the inward grsl, fgsl and pdsl less the outward
    // xssl, fxsl and lssl. Each coalesce makes a null column count as 0 instead of nulling the
    // sum: qcsl 10, grsl 5, lssl 3 and the rest null give 12. The inner join drops bala rows with
    // no goods record, the left join keeps goods without a category (typename null), and "where
    // 1=1" lets each filter append " and ...".
    QString sql = QStringLiteral(
        "select b.spno, g.spname, g.spmodal, g.spdw, t.typename, b.qcsl, b.grsl, b.pdsl, b.lssl,"
        " coalesce(b.qcsl,0)+coalesce(b.grsl,0)+coalesce(b.fgsl,0)+coalesce(b.pdsl,0)"
        "-coalesce(b.xssl,0)-coalesce(b.fxsl,0)-coalesce(b.lssl,0) as qmsl, g.typeno"
        " from bala b join goods g on b.spno=g.spno left join goodstype t on g.typeno=t.typeno where 1=1");
    QVariantMap p;
    // The category goes through RS::categoryCondition, not the exact g.typeno match that
    // goodsFilter uses for the other reports.
    RS::categoryCondition(sql, p, f.typeno);
    RS::condition(sql, p, f.brandno, QStringLiteral(" and g.brandno=:brandno"), QStringLiteral(":brandno"));
    RS::condition(sql, p, f.spno, QStringLiteral(" and g.spno=:spno"), QStringLiteral(":spno"));
    // In paged mode no "order by" is appended; the sort keys travel in the PagedSource, and the
    // caller runs the query.
    if (f.paged) {
        r.paged = PagedSource{sql, p, {QStringLiteral("typeno"), QStringLiteral("spno")}};
        return r;
    }
    // The unpaged order uses the same keys as the paged one: category code, then goods code.
    sql += QStringLiteral(" order by g.typeno, b.spno");
    RS::fill(r, sql, p);
    return r;
}

namespace {
// The fields of a movement row, in the order of the report's columns.
enum Mv {
    Spno,
    Spname,
    Spmodal,
    Spdw,
    Typename,
    Qcsl,
    Qcje,
    Grsl,
    Grje,
    Pdsl,
    Pdje,
    Lssl,
    Lsje,
    Qmsl,
    Qmprice,
    Qmje,
    // The six trailing fields back the hidden columns, but the closing step at 287 still sums
    // them.
    Fgsl,
    Fgje,
    Xssl,
    Xsje,
    Fxsl,
    Fxje,
    MvCount
};

// Builds the exact-match goods conditions on alias g, adding their values to p. The callers treat
// an empty result as meaning no goods filter.
QString goodsFilter(const ReportFilter &f, QVariantMap &p)
{
    QString s;
    RS::condition(s, p, f.brandno, QStringLiteral(" and g.brandno=:brandno"), QStringLiteral(":brandno"));
    RS::condition(s, p, f.typeno, QStringLiteral(" and g.typeno=:typeno"), QStringLiteral(":typeno"));
    return s;
}
} // namespace

Report StockMovement(const ReportFilter &f, const Progress &progress)
{
    Report r = RS::make(
        QStringLiteral("KcSumCb"), QStringLiteral("库存成本汇总表"),
        {col(QStringLiteral("spno"), QStringLiteral("商品编码"), 110),
         col(QStringLiteral("spname"), QStringLiteral("商品名称"), 140),
         col(QStringLiteral("spmodal"), QStringLiteral("商品型号"), 100),
         col(QStringLiteral("spdw"), QStringLiteral("商品单位"), 70),
         RS::totalText(col(QStringLiteral("typename"), QStringLiteral("商品类别"), 100)),
         RS::band(qty(QStringLiteral("qcsl"), QStringLiteral("数量")), QStringLiteral("期初")),
         RS::band(money(QStringLiteral("qcje"), QStringLiteral("成本金额")), QStringLiteral("期初")),
         RS::band(qty(QStringLiteral("grsl"), QStringLiteral("数量")), QStringLiteral("进货")),
         RS::band(money(QStringLiteral("grje"), QStringLiteral("金额")), QStringLiteral("进货")),
         RS::band(qty(QStringLiteral("pdsl"), QStringLiteral("数量")), QStringLiteral("盘点")),
         RS::band(money(QStringLiteral("pdje"), QStringLiteral("金额")), QStringLiteral("盘点")),
         RS::band(qty(QStringLiteral("lssl"), QStringLiteral("数量")), QStringLiteral("零售")),
         RS::band(money(QStringLiteral("lsje"), QStringLiteral("成本金额")), QStringLiteral("零售")),
         RS::band(qty(QStringLiteral("qmsl"), QStringLiteral("数量")), QStringLiteral("期末")),
         RS::band(RS::noSum(money(QStringLiteral("qmprice"), QStringLiteral("成本单价"))), QStringLiteral("期末")),
         RS::band(money(QStringLiteral("qmje"), QStringLiteral("成本金额")), QStringLiteral("期末")),
         RS::hidden(QStringLiteral("fgsl"), true),
         RS::hidden(QStringLiteral("fgje"), true),
         RS::hidden(QStringLiteral("xssl"), true),
         RS::hidden(QStringLiteral("xsje"), true),
         RS::hidden(QStringLiteral("fxsl"), true),
         RS::hidden(QStringLiteral("fxje"), true)});
    // An invalid range returns the columns with no rows.
    if (!RS::rangeValid(f))
        return r;

    // Gives the row fields that one document type's quantity and amount go to. The out flag marks
    // types that reduce stock and are valued at their cost (cbje) rather than their line amount
    // (je).
    struct Rule {
        QString type;
        int sl, je;
        bool out;
    };
    // The list order fixes the :mvtN placeholder names and the sN/jN column positions read back at
    // 252.
    const QList<Rule> rules{{DocTypes::Purchase, Grsl, Grje, false},  {DocTypes::PurchaseOther, Fgsl, Fgje, false},
                            {DocTypes::Stocktake, Pdsl, Pdje, false}, {DocTypes::Sale, Xssl, Xsje, true},
                            {DocTypes::SaleOther, Fxsl, Fxje, true},  {DocTypes::Retail, Lssl, Lsje, true}};
    QVariantMap p;
    const QString filter = goodsFilter(f, p);
    // The sums arrive per goods, on a file in the same code order as the opening rows: each is
    // matched to the row after the last one matched, and only a sum out of that order builds
    // the index of every row by code.
    QHash<QString, int> rowOf;
    // The index of the row expected to match the next sum. It is reset at the start of each pass.
    int next = 0;
    bool others = false; // goods met only in documents
    // The fast path takes the next row in order. Otherwise the code index is built once from every
    // row present. An unknown code appends a row with a zero opening and sets others. After any
    // hit, next moves past the matched row, so in-order matching resumes from there. Rows added
    // later are inserted into rowOf at 182, which keeps the index complete.
    auto rowFor = [&](const QString &spno) -> QVariantList & {
        if (next < r.rows.size() && CbFun::SameCode(r.rows[next][Spno].toString(), spno))
            return r.rows[next++];
        if (rowOf.isEmpty())
            for (int i = 0; i < r.rows.size(); ++i)
                rowOf.insert(CbFun::CodeKey(r.rows[i][Spno].toString()), i);
        const QString k = CbFun::CodeKey(spno);
        auto it = rowOf.find(k);
        if (it == rowOf.end()) {
            // The name fields stay null; the names step at 276 uses that to find these rows.
            QVariantList row(MvCount);
            row[Spno] = spno;
            row[Qcsl] = 0.0;
            row[Qcje] = 0.0;
            r.rows.append(row);
            it = rowOf.insert(k, int(r.rows.size() - 1));
            others = true;
        }
        next = *it + 1;
        return r.rows[*it];
    };

    // The opening balances with the goods' names, in code order.
    {
        // The left join on goods keeps bala rows with no goods record, whose names then stay null.
        QSqlQuery q = OpenList(QStringLiteral("select b.spno, g.spname, g.spmodal, g.spdw, t.typename,"
                                              " coalesce(b.qcsl,0), coalesce(b.qcje,0) from bala b"
                                              " left join goods g on g.spno=b.spno left join goodstype t"
                                              " on g.typeno=t.typeno where 1=1%1 order by b.spno")
                                   .arg(filter),
                               p);
        while (q.next()) {
            QVariantList row(MvCount);
            // Spno through Typename are consecutive enum values matching select columns 0 to 4.
            for (int i = Spno; i <= Typename; ++i)
                row[i] = Dialect::readValue(q.value(i));
            row[Qcsl] = q.value(5).toDouble();
            row[Qcje] = q.value(6).toDouble();
            r.rows.append(std::move(row));
        }
    }
    // Progress runs in four steps: 1 after the opening rows, 2 and 3 after each pass, and 4 at the
    // end.
    if (progress)
        progress(1, 4);

    // Each part of the documents summed per goods on its own: the month rows come in goods
    // order with nothing to sort. Documents before the range move the opening; documents in the
    // range fill their columns. Purchases bring their amount, sales their cost.
    QStringList all, out;
    // Each type is bound as a parameter :mvt0 to :mvt5. The list all holds every placeholder, and
    // out holds only the outward ones.
    for (int i = 0; i < rules.size(); ++i) {
        const QString t = QStringLiteral(":mvt%1").arg(i);
        p.insert(t, rules[i].type);
        all << t;
        if (rules[i].out)
            out << t;
    }
    // With the rules' order this is "l.djtype in (:mvt3,:mvt4,:mvt5)".
    const QString isOut = QStringLiteral("l.djtype in (%1)").arg(out.join(QLatin1Char(',')));
    // Lines carry no brand or category, so the goods filter is applied through a subquery on
    // goods.
    const QString where = QStringLiteral(" where l.djtype in (%1)%2")
                              .arg(all.join(QLatin1Char(',')),
                                   filter.isEmpty() ? QString()
                                                    : QStringLiteral(" and l.spno in (select g.spno from goods g"
                                                                     " where 1=1%1)")
                                                          .arg(filter));
    // Outward types subtract their quantity and cost, and inward types add their quantity and
    // amount. For example, a purchase of 10 with je 50 and a retail sale of 4 with cbje 18 before
    // the range give qs 6 and qj 32.
    const QList<QPair<QString, QString>> opening{
        {QStringLiteral("sum(case when %1 then -coalesce(l.sl,0) else coalesce(l.sl,0) end)").arg(isOut),
         QStringLiteral("qs")},
        {QStringLiteral("sum(case when %1 then -coalesce(l.cbje,0) else coalesce(l.je,0) end)").arg(isOut),
         QStringLiteral("qj")}};
    // Each rule yields two columns, its quantity and its amount (cbje for outward types), so rule
    // i is read at 1+2i and 2+2i.
    QList<QPair<QString, QString>> within;
    for (int i = 0; i < rules.size(); ++i)
        within << qMakePair(QStringLiteral("sum(coalesce(l.sl,0)) filter (where l.djtype=%1)").arg(all[i]),
                            QStringLiteral("s%1").arg(i))
               << qMakePair(QStringLiteral("sum(coalesce(l.%2,0)) filter (where l.djtype=%1)")
                                .arg(all[i], rules[i].out ? QStringLiteral("cbje") : QStringLiteral("je")),
                            QStringLiteral("j%1").arg(i));
    for (int run = 0; run < 2; ++run) {
        // Pass 0 covers everything up to the day before sdt, with QDate() leaving the start open.
        // Pass 1 covers sdt to edt.
        const QStringList parts = run == 0 ? RS::movementParts(QDate(), f.sdt.addDays(-1), p, QStringLiteral("o"))
                                           : RS::movementParts(f.sdt, f.edt, p, QStringLiteral("r"));
        QSqlQuery q = OpenList(RS::perGoods(parts, run == 0 ? opening : within, where), p);
        // Each pass starts matching again from the first row, since each pass's results arrive in
        // code order.
        next = 0;
        while (q.next()) {
            QVariantList &row = rowFor(q.value(0).toString());
            if (run == 0) {
                // The values are added, not assigned, because the row already holds the bala
                // opening.
                row[Qcsl] = row[Qcsl].toDouble() + q.value(1).toDouble();
                row[Qcje] = row[Qcje].toDouble() + q.value(2).toDouble();
                continue;
            }
            for (int i = 0; i < rules.size(); ++i) {
                const QVariant sl = q.value(1 + 2 * i);
                // A null sum means that goods had no line of this type in the range, so its fields
                // are left unset.
                if (sl.isNull())
                    continue;
                row[rules[i].sl] = sl.toDouble();
                row[rules[i].je] = q.value(2 + 2 * i).toDouble();
            }
        }
        if (progress)
            progress(run + 2, 4);
    }

    // Goods met only in documents: their names, after the others in code order.
    if (others) {
        QHash<QString, QVariantList> names;
        // A separate map is used because goodsFilter inserts into the map it is given; np holds
        // only the goods filter values.
        QVariantMap np;
        QSqlQuery q = OpenList(QStringLiteral("select g.spno, g.spname, g.spmodal, g.spdw, t.typename from goods g"
                                              " left join goodstype t on g.typeno=t.typeno where 1=1%1")
                                   .arg(goodsFilter(f, np)),
                               np);
        while (q.next())
            names.insert(CbFun::CodeKey(q.value(0).toString()),
                         {Dialect::readValue(q.value(1)), Dialect::readValue(q.value(2)),
                          Dialect::readValue(q.value(3)), Dialect::readValue(q.value(4))});
        for (QVariantList &row : r.rows) {
            // Fills every row whose name is null: goods met only in documents, and bala rows whose
            // goods lookup found no name. Codes missing from names get an empty list and stay
            // null.
            if (!row[Spname].isNull())
                continue;
            const QVariantList n = names.value(CbFun::CodeKey(row[Spno].toString()));
            for (int i = 0; i < n.size(); ++i)
                row[Spname + i] = n.at(i);
        }
    }

    // The closing position.
    for (QVariantList &row : r.rows) {
        auto v = [&row](int field) { return MyFun::VarToFloatDef(row[field]); };
        // Uses the same formula as the qmsl column of StockQuery.
        const double q = v(Qcsl) + v(Grsl) + v(Fgsl) + v(Pdsl) - v(Xssl) - v(Fxsl) - v(Lssl);
        const double a = v(Qcje) + v(Grje) + v(Fgje) + v(Pdje) - v(Xsje) - v(Fxje) - v(Lsje);
        row[Qmsl] = MyFun::RoundMoney(2, q);
        row[Qmje] = MyFun::RoundMoney(2, a);
        // The unit cost comes from the unrounded a and q, for example q 3 and a 10 give 3.33. A
        // quantity within 0.00001 of zero gives 0 instead of dividing.
        row[Qmprice] = std::fabs(q) <= 0.00001 ? 0.0 : MyFun::RoundMoney(2, a / q);
    }
    if (progress)
        progress(4, 4);
    return r;
}

Report GrossMargin(const ReportFilter &f)
{
    Report r = RS::make(QStringLiteral("SpMlb"), QStringLiteral("经营利润汇总表"),
                        {col(QStringLiteral("spno"), QStringLiteral("商品编码"), 120),
                         col(QStringLiteral("spname"), QStringLiteral("商品名称"), 160),
                         col(QStringLiteral("spmodal"), QStringLiteral("商品型号"), 120),
                         RS::totalText(col(QStringLiteral("spdw"), QStringLiteral("商品单位"), 80)),
                         qty(QStringLiteral("sl"), QStringLiteral("销售数量")),
                         money(QStringLiteral("cbje"), QStringLiteral("成本金额")),
                         money(QStringLiteral("xsje"), QStringLiteral("销售金额")),
                         money(QStringLiteral("mlje"), QStringLiteral("毛利金额")),
                         RS::noSum(money(QStringLiteral("mlv"), QStringLiteral("毛利率(%)")))});
    if (!RS::rangeValid(f))
        return r;
    QVariantMap p;
    // Sums the in-range lines of the three sale types per goods as the subquery s. The
    // placeholders :t1 to :t3 are bound below, before the query runs.
    const QString sums =
        RS::perGoods(RS::movementParts(f.sdt, f.edt, p, QStringLiteral("r")),
                     {{QStringLiteral("sum(l.sl)"), QStringLiteral("sl")},
                      {QStringLiteral("sum(l.je)"), QStringLiteral("xsje")},
                      {QStringLiteral("sum(l.cbje)"), QStringLiteral("cbje")}},
                     QStringLiteral(" where l.djtype in (:t1, :t2, :t3)"));
    // The inner join drops sums for goods with no goods record. The goods filter is appended after
    // the sums are built.
    QString sql = QStringLiteral("select s.spno, g.spname, g.spmodal, g.spdw, coalesce(s.sl,0), coalesce(s.cbje,0),"
                                 " coalesce(s.xsje,0) from (%1) s join goods g on g.spno=s.spno where 1=1")
                      .arg(sums);
    p.insert(QStringLiteral(":t1"), DocTypes::Sale);
    p.insert(QStringLiteral(":t2"), DocTypes::SaleOther);
    p.insert(QStringLiteral(":t3"), DocTypes::Retail);
    sql += goodsFilter(f, p) + QStringLiteral(" order by s.spno");
    QSqlQuery q = OpenList(sql, p);
    while (q.next()) {
        const double cbje = MyFun::VarToFloatDef(q.value(5));
        const double xsje = MyFun::VarToFloatDef(q.value(6));
        const double mlje = MyFun::RoundMoney(2, xsje - cbje);
        // The margin is a percentage of sales and stays null when sales are zero: xsje 200 and
        // cbje 150 give mlje 50 and mlv 25.
        const QVariant mlv = std::fabs(xsje) > 0 ? QVariant(MyFun::RoundMoney(2, mlje * 100 / xsje)) : QVariant();
        r.rows.append(
            {q.value(0), q.value(1), q.value(2), q.value(3), MyFun::VarToFloatDef(q.value(4)), cbje, xsje, mlje, mlv});
    }
    return r;
}

namespace {
// The sales lines of the chart pages: from/where text and its parameters.
QString chartLines(const ReportFilter &f, bool retailGoods, QVariantMap &p)
{
    // This replaces whatever p held with the range parameters :sdt and :edt.
    p = RS::rangeParams(f);
    QString sql = QStringLiteral(" from djm m join djd d on m.pid=d.pid join goods g on g.spno=d.spno"
                                 " where m.djdate between :sdt and :edt");
    // Retail goods take only the retail type with RS::categoryCondition. Otherwise the three sale
    // types take an exact typeno match.
    if (retailGoods) {
        sql += QStringLiteral(" and m.djtype=:t3");
        RS::categoryCondition(sql, p, f.typeno);
    } else {
        sql += QStringLiteral(" and m.djtype in (:t1, :t2, :t3)");
        p.insert(QStringLiteral(":t1"), DocTypes::Sale);
        p.insert(QStringLiteral(":t2"), DocTypes::SaleOther);
        RS::condition(sql, p, f.typeno, QStringLiteral(" and g.typeno=:typeno"), QStringLiteral(":typeno"));
    }
    // :t3 is bound in both branches, since both use it.
    p.insert(QStringLiteral(":t3"), DocTypes::Retail);
    RS::condition(sql, p, f.brandno, QStringLiteral(" and g.brandno=:brandno"), QStringLiteral(":brandno"));
    return sql;
}
} // namespace

QList<DayMargin> DailyMargin(const ReportFilter &f, bool retailGoods)
{
    QList<DayMargin> days;
    if (!RS::rangeValid(f))
        return days;
    QVariantMap p;
    const QString lines = chartLines(f, retailGoods, p);
    // The day expression is repeated through %1 in the select, the group by and the order by. The
    // query's day text is parsed back as yyyy-MM-dd.
    const QString day = Dialect::dayOf(QStringLiteral("m.djdate"));
    QSqlQuery q =
        OpenList(QStringLiteral("select %1, coalesce(sum(d.je),0), coalesce(sum(d.cbje),0)%2 group by %1 order by %1")
                     .arg(day, lines),
                 p);
    while (q.next()) {
        const double sales = MyFun::VarToFloatDef(q.value(1));
        days.append({QDate::fromString(q.value(0).toString(), QStringLiteral("yyyy-MM-dd")), sales,
                     MyFun::RoundMoney(2, sales - MyFun::VarToFloatDef(q.value(2)))});
    }
    return days;
}

QList<GoodsProfit> TopGoodsByProfit(const ReportFilter &f, bool retailGoods, int count)
{
    QList<GoodsProfit> top;
    if (!RS::rangeValid(f))
        return top;
    QVariantMap p;
    const QString lines = chartLines(f, retailGoods, p);
    // The count is bound as the limit.
    p.insert(QStringLiteral(":n"), count);
    QSqlQuery q =
        OpenList(QStringLiteral("select g.spno, g.spname, round(coalesce(sum(d.je),0)-coalesce(sum(d.cbje),0),2)"
                                " as ml%1 group by g.spno, g.spname order by ml desc, g.spno limit :n")
                     .arg(lines),
                 p);
    while (q.next())
        top.append({q.value(0).toString(), q.value(1).toString(), MyFun::VarToFloatDef(q.value(2))});
    return top;
}

} // namespace StockReports
