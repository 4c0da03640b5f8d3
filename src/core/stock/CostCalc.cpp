#include "CostCalc.h"

#include "ChangeNotice.h"
#include "DBFun.h"
#include "Dialect.h"
#include "DocTypes.h"
#include "MyFun.h"
#include "Sql.h"

#include <QHash>
#include <cmath>
#include <vector>

namespace CbFun {

QString CodeKey(const QString &spno)
{
    // Most codes have no capital letter: they are shared as they are, not copied.
    qsizetype i = 0;
    while (i < spno.size() && !(spno[i] >= QLatin1Char('A') && spno[i] <= QLatin1Char('Z')))
        ++i;
    if (i == spno.size())
        return spno;
    QString k = spno;
    for (QChar *c = k.data() + i, *end = k.data() + k.size(); c != end; ++c)
        if (*c >= QLatin1Char('A') && *c <= QLatin1Char('Z'))
            *c = QChar(c->unicode() + 32);
    return k;
}

bool SameCode(const QString &a, const QString &b)
{
    if (a.size() != b.size())
        return false;
    auto folded = [](QChar c) { return c >= QLatin1Char('A') && c <= QLatin1Char('Z') ? QChar(c.unicode() + 32) : c; };
    for (qsizetype i = 0; i < a.size(); ++i)
        if (folded(a[i]) != folded(b[i]))
            return false;
    return true;
}

namespace {

// A quantity this close to zero counts as none.
bool isZeroQty(double q)
{
    return std::fabs(q) < 0.00001;
}

// The month is computed in the connection's working tables, then written in one short step:
// cb_goods the cost position of every goods (the columns of goods), cb_line the cost (and for
// first in first out the quantity taken, outsl) of the month's lines.
const QString kGoods = QStringLiteral("cb_goods");
const QString kLines = QStringLiteral("cb_line");

} // namespace

void PrepareCostWork()
{
    Dialect::scratchTable(kGoods, QStringLiteral("spno text collate nocase primary key, cbsl real, cbje real,"
                                                 " qcsl real, qcje real"));
    Dialect::scratchTable(kLines, QStringLiteral("pid integer not null, xh integer not null, cbje real, outsl real,"
                                                 " primary key (pid, xh)"));
}

namespace {

// A line's goods code as the database compares codes (case folded by its own rules): the
// stored code of its goods, or the line's own code when no goods has it.
const QString kLineGoods = QStringLiteral("coalesce((select g.spno from cb_goods g where g.spno=d.spno), d.spno)");

// A fixed list of type codes for "in (...)"; the codes come from DocTypes, never from input.
QString typeList(const QStringList &types)
{
    QStringList quoted;
    for (const QString &t : types)
        quoted << QLatin1Char('\'') + t + QLatin1Char('\'');
    return quoted.join(QLatin1Char(','));
}

QVariantMap monthParams(const QDate &sdt, const QDate &edt)
{
    return {{QStringLiteral(":sdt"), MyFun::DayStartText(sdt)}, {QStringLiteral(":edt"), MyFun::DayEndText(edt)}};
}

void bindMonth(SqlQuery &q, const QVariantMap &p)
{
    for (auto it = p.begin(); it != p.end(); ++it)
        q.bind(it.key(), it.value());
}

const QString kInMonth = QStringLiteral("m.djdate between :sdt and :edt");
const QString kBeforeMonth = QStringLiteral("m.djdate<:sdt");

// Reports progress through the steps of a method; a step may report its own fraction.
class Steps {
public:
    Steps(const CostProgress &p, int steps) : m_p(p), m_steps(steps) { report(0); }
    void step(double fraction = 0.0)
    {
        ++m_done;
        report(fraction);
    }
    void within(double fraction) { report(fraction); }
    void finish()
    {
        m_done = m_steps;
        report(0);
    }

private:
    void report(double fraction)
    {
        if (m_p)
            m_p(int(std::lround((m_done + fraction) * 1000.0)), m_steps * 1000);
    }
    const CostProgress &m_p;
    int m_steps;
    int m_done = 0;
};

// Every goods from nothing, then cbsl/cbje (and with `layer` also qcsl/qcje) from the opening
// balances of bala.
void loadOpening(bool layer)
{
    SqlQuery::run(
        QStringLiteral("insert into cb_goods(spno, cbsl, cbje, qcsl, qcje) select spno, 0, 0, 0, 0 from goods"));
    SqlQuery::run(QStringLiteral("update cb_goods set cbsl=coalesce(s.sl,0), cbje=coalesce(s.je,0)%1"
                                 " from (select spno, sum(qcsl) as sl, sum(qcje) as je from bala group by spno) s"
                                 " where cb_goods.spno=s.spno")
                      .arg(layer ? QStringLiteral(", qcsl=coalesce(s.sl,0), qcje=coalesce(s.je,0)") : QString()));
}

// Adds the document lines of the given types and dates to the goods' cost position: inbound
// types with their quantity and amount, outbound types less their quantity and line cost.
// The sums per type are added one type after another in type order, as a statement per
// (type, goods) row would add them. With `layer` the opening layer (qcsl/qcje) moves too.
// With `computed` a line's cost is the one this run computed for it (cb_line), where it did.
void addMovements(const QStringList &inTypes, const QStringList &outTypes, const QString &when,
                  const QVariantMap &params, bool layer, bool computed = false)
{
    QStringList all = inTypes + outTypes;
    std::sort(all.begin(), all.end());
    QStringList pivot, qty, amt;
    for (int i = 0; i < all.size(); ++i) {
        const QString &t = all.at(i);
        const bool out = outTypes.contains(t);
        pivot << QStringLiteral("coalesce(sum(case when djtype='%1' then sl end),0) as sl%2,"
                                " coalesce(sum(case when djtype='%1' then %3 end),0) as je%2")
                     .arg(t)
                     .arg(i)
                     .arg(out ? QStringLiteral("cbje") : QStringLiteral("je"));
        const QString sign = out ? QStringLiteral("-") : QStringLiteral("+");
        qty << sign + QStringLiteral("s.sl%1").arg(i);
        amt << sign + QStringLiteral("s.je%1").arg(i);
    }
    QString set = QStringLiteral("cbsl=cbsl%1, cbje=cbje%2").arg(qty.join(QString()), amt.join(QString()));
    if (layer)
        set += QStringLiteral(", qcsl=qcsl%1, qcje=qcje%2").arg(qty.join(QString()), amt.join(QString()));
    SqlQuery::run(QStringLiteral("with t as (select d.spno as spno, m.djtype as djtype, coalesce(sum(d.sl),0) as sl,"
                                 " coalesce(sum(d.je),0) as je, coalesce(sum(%5),0) as cbje"
                                 " from djm m cross join djd d on m.pid=d.pid%6 where m.djtype in (%1) and %2"
                                 " group by d.spno, m.djtype),"
                                 " s as (select spno, %3 from t group by spno)"
                                 " update cb_goods set %4 from s where cb_goods.spno=s.spno")
                      .arg(typeList(all), when, pivot.join(QStringLiteral(", ")), set,
                           computed ? QStringLiteral("coalesce(c.cbje, d.cbje)") : QStringLiteral("d.cbje"),
                           computed ? QStringLiteral(" left join cb_line c on c.pid=d.pid and c.xh=d.xh") : QString()),
                  params);
}

const QStringList kPurchaseTypes{DocTypes::Purchase, DocTypes::PurchaseOther};
const QStringList kSaleTypes{DocTypes::Sale, DocTypes::SaleOther, DocTypes::Retail};

struct LineCost {
    qint64 pid;
    int xh;
    double cbje;
};

void writeLineCosts(const std::vector<LineCost> &costs)
{
    SqlQuery upd(QStringLiteral("insert into cb_line(pid, xh, cbje) values(:pid, :xh, :cbje)"
                                " on conflict(pid, xh) do update set cbje=excluded.cbje"));
    for (const LineCost &c : costs)
        upd.bind(QStringLiteral(":cbje"), c.cbje)
            .bind(QStringLiteral(":pid"), c.pid)
            .bind(QStringLiteral(":xh"), c.xh)
            .exec();
}

} // namespace

void CalcCostAverage(const QDate &sdt, const QDate &edt, const CostProgress &progress)
{
    const QVariantMap p = monthParams(sdt, edt);
    Steps steps(progress, 5);
    loadOpening(false);
    steps.step();
    addMovements({DocTypes::Purchase, DocTypes::PurchaseOther, DocTypes::CostInbound}, kSaleTypes, kBeforeMonth, p,
                 false);
    steps.step();
    addMovements(kPurchaseTypes, {}, kInMonth, p, false);
    steps.step();

    // Every outbound line of the month at the month's unit cost of its goods, rounded.
    const QStringList outTypes = kSaleTypes + QStringList{DocTypes::CostOutbound};
    SqlQuery q(QStringLiteral("select d.pid, d.xh, d.sl, g.cbsl, g.cbje from djm m cross join djd d on d.pid=m.pid"
                              " join cb_goods g on d.spno=g.spno where m.djtype in (%1) and %2")
                   .arg(typeList(outTypes), kInMonth));
    bindMonth(q, p);
    q.exec();
    std::vector<LineCost> costs;
    while (q.next()) {
        const double cbsl = q.toDouble(3);
        const double cost = isZeroQty(cbsl) ? 0.0 : MyFun::RoundMoney(2, q.toDouble(2) * q.toDouble(4) / cbsl);
        costs.push_back({q.toInt(0), int(q.toInt(1)), cost});
    }
    steps.step(0.3);
    writeLineCosts(costs);
    steps.finish();
}

void CalcCostFifo(const QDate &sdt, const QDate &edt, const CostProgress &progress)
{
    const QVariantMap p = monthParams(sdt, edt);
    Steps steps(progress, 6);
    // The layer columns start from nothing too: a goods without an opening row does not keep
    // what an earlier run left.
    loadOpening(true);
    addMovements({DocTypes::Purchase, DocTypes::PurchaseOther, DocTypes::CostInbound}, kSaleTypes, kBeforeMonth, p,
                 true);
    steps.step();
    SqlQuery::run(QStringLiteral("insert into cb_line(pid, xh, cbje, outsl) select d.pid, d.xh, 0, 0 from djd d"
                                 " where d.pid in (select m.pid from djm m where %1)")
                      .arg(kInMonth),
                  p);
    steps.step();

    // The opening layer of every goods, and the month's purchase lines per goods in entry order.
    struct Layer {
        double qcsl = 0, qcje = 0;
        bool touched = false;
    };
    // Goods are told apart by their stored code: lines find theirs in SQL (kLineGoods), so
    // codes differing only in letter case meet as the database's comparison has them meet.
    QHash<QString, Layer> layers;
    {
        SqlQuery g(QStringLiteral("select spno, qcsl, qcje from cb_goods"));
        g.exec();
        while (g.next())
            layers.insert(g.toString(0), {g.toDouble(1), g.toDouble(2), false});
    }
    struct InLine {
        qint64 pid;
        int xh;
        bool hasSl;
        double sl, outsl, inprice;
    };
    QHash<QString, std::vector<InLine>> inLines;
    {
        SqlQuery pl(QStringLiteral("select %3, d.pid, d.xh, d.sl, d.inprice from djm m cross join djd d on m.pid=d.pid"
                                   " where m.djtype in (%1) and %2 order by d.pid, d.xh")
                        .arg(typeList(kPurchaseTypes), kInMonth, kLineGoods));
        bindMonth(pl, p);
        pl.exec();
        while (pl.next())
            inLines[pl.toString(0)].push_back(
                {pl.toInt(1), int(pl.toInt(2)), !pl.value(3).isNull(), pl.toDouble(3), 0.0, pl.toDouble(4)});
    }

    // Sales of the month, in document and line order, consume the opening layer first, then
    // the purchase lines. A sale that the month cannot cover keeps the cost 0.
    std::vector<LineCost> costs;
    {
        const QString sales = QStringLiteral(" from djm m cross join djd d on m.pid=d.pid"
                                             " where m.djtype in (%1) and %2 and d.sl>0.001")
                                  .arg(typeList(kSaleTypes), kInMonth);
        // The walk is the long step of a busy month: it reports how far it has come.
        const double total =
            double(qMax<qint64>(1, SqlQuery::scalar(QStringLiteral("select count(*)") + sales, p).toLongLong()));
        qint64 walked = 0;
        SqlQuery sl(QStringLiteral("select d.pid, d.xh, %1, d.sl").arg(kLineGoods) + sales +
                    QStringLiteral(" order by d.pid, d.xh"));
        bindMonth(sl, p);
        sl.exec();
        while (sl.next()) {
            if (++walked % 2000 == 0)
                steps.within(double(walked) / total);
            const QString k = sl.toString(2);
            double rest = sl.toDouble(3);
            auto lit = layers.find(k);
            Layer none;
            Layer &layer = lit == layers.end() ? none : *lit;
            if (layer.qcsl >= rest) {
                const double unit = layer.qcsl <= 0.00001 ? 0.0 : layer.qcje / layer.qcsl;
                costs.push_back({sl.toInt(0), int(sl.toInt(1)), rest * unit});
                layer.qcsl -= rest;
                layer.qcje -= rest * unit;
                layer.touched = true;
                continue;
            }
            rest -= layer.qcsl;
            double cost = layer.qcje;
            layer.qcsl = 0;
            layer.qcje = 0;
            layer.touched = true;
            auto iit = inLines.find(k);
            if (iit == inLines.end())
                continue;
            for (InLine &in : *iit) {
                if (!in.hasSl || !(std::fabs(in.sl - in.outsl) > 0.001))
                    continue;
                const double avail = in.sl - in.outsl;
                if (avail >= rest) {
                    cost += rest * in.inprice;
                    costs.push_back({sl.toInt(0), int(sl.toInt(1)), cost});
                    in.outsl += rest;
                    break;
                }
                rest -= avail;
                cost += avail * in.inprice;
                in.outsl += avail;
            }
        }
    }
    steps.step();
    writeLineCosts(costs);
    {
        SqlQuery upd(QStringLiteral("update cb_line set outsl=:outsl where pid=:pid and xh=:xh"));
        for (const auto &lines : std::as_const(inLines))
            for (const InLine &in : lines)
                if (in.outsl != 0.0)
                    upd.bind(QStringLiteral(":outsl"), in.outsl)
                        .bind(QStringLiteral(":pid"), in.pid)
                        .bind(QStringLiteral(":xh"), in.xh)
                        .exec();
        SqlQuery goods(QStringLiteral("update cb_goods set qcsl=:sl, qcje=:je where spno=:spno"));
        for (auto it = layers.cbegin(); it != layers.cend(); ++it)
            if (it->touched)
                goods.bind(QStringLiteral(":sl"), it->qcsl)
                    .bind(QStringLiteral(":je"), it->qcje)
                    .bind(QStringLiteral(":spno"), it.key())
                    .exec();
    }
    steps.step();

    // Returns of the month: at the newest purchase price of the month, else at the unit cost
    // of the position before the month; rounded.
    {
        QHash<QString, double> lastPrice;
        SqlQuery lp(QStringLiteral("select %3, d.inprice, d.zkd from djm m cross join djd d on m.pid=d.pid"
                                   " where m.djtype in (%1) and d.sl>0.001 and %2"
                                   " order by m.djdate desc, m.pid desc, d.xh desc")
                        .arg(typeList(kPurchaseTypes), kInMonth, kLineGoods));
        bindMonth(lp, p);
        lp.exec();
        while (lp.next()) {
            const QString k = lp.toString(0);
            if (!lastPrice.contains(k))
                lastPrice.insert(k, lp.toDouble(1) * (1 - lp.toDouble(2) / 100));
        }
        QHash<QString, double> positionUnit;
        SqlQuery gp(QStringLiteral("select spno, cbsl, cbje from cb_goods"));
        gp.exec();
        while (gp.next())
            if (!isZeroQty(gp.toDouble(1)))
                positionUnit.insert(gp.toString(0), MyFun::RoundMoney(2, gp.toDouble(2) / gp.toDouble(1)));

        std::vector<LineCost> returns;
        SqlQuery rl(QStringLiteral("select d.pid, d.xh, %3, d.sl from djm m cross join djd d on m.pid=d.pid"
                                   " where m.djtype in (%1) and %2 and d.sl<-0.001 order by d.pid, d.xh")
                        .arg(typeList(kSaleTypes), kInMonth, kLineGoods));
        bindMonth(rl, p);
        rl.exec();
        while (rl.next()) {
            const QString k = rl.toString(2);
            const double unit = lastPrice.contains(k) ? lastPrice.value(k) : positionUnit.value(k, 0.0);
            returns.push_back({rl.toInt(0), int(rl.toInt(1)), MyFun::RoundMoney(2, rl.toDouble(3) * unit)});
        }
        writeLineCosts(returns);
    }
    steps.step();

    // The position at the end of the month: purchases, then the other movements.
    addMovements(kPurchaseTypes, {}, kInMonth, p, false);
    addMovements({DocTypes::CostInbound}, kSaleTypes, kInMonth, p, false, true);
    steps.finish();
}

void CalcCostBatch(const QDate &sdt, const QDate &edt, const CostProgress &progress)
{
    const QVariantMap p = monthParams(sdt, edt);
    Steps steps(progress, 3);
    loadOpening(false);
    steps.step();
    // Purchase receipt lines (not negative) carry their own amount as cost.
    SqlQuery::run(
        QStringLiteral("insert into cb_line(pid, xh, cbje) select pid, xh, je from djd"
                       " where coalesce(sl,0)>=0 and pid in (select m.pid from djm m where m.djtype='%1' and %2)")
            .arg(DocTypes::Purchase, kInMonth),
        p);
    steps.step();
    // Outbound lines, and negative inbound and stocktake lines, at the unit cost of the batch
    // their batch code names: an opening row ("000"), a purchase-side line ("101", "102") or
    // a stocktake line ("302"). Without a usable batch the unit is 0.
    const QString batchLine =
        QStringLiteral("(select %1 from djm m2 cross join djd d2 on m2.pid=d2.pid"
                       " where d2.pccode=djd.pccode and m2.djtype='%2'%3 order by d2.pid, d2.xh limit 1)");
    const QString unit =
        QStringLiteral("coalesce(case substr(djd.pccode,1,3)"
                       " when '000' then (select case when b.qcsl<>0 then b.qcje/b.qcsl end from bala b"
                       " where b.pccode=djd.pccode order by b.spno limit 1)"
                       " when '%1' then %2 when '%3' then %4 when '%5' then %6 end, 0)")
            .arg(DocTypes::Purchase,
                 batchLine.arg(QStringLiteral("d2.je/d2.sl"), DocTypes::Purchase, QStringLiteral(" and d2.sl>0")),
                 DocTypes::PurchaseOther,
                 batchLine.arg(QStringLiteral("d2.je/d2.sl"), DocTypes::PurchaseOther, QStringLiteral(" and d2.sl>0")),
                 DocTypes::Stocktake, batchLine.arg(QStringLiteral("d2.inprice"), DocTypes::Stocktake, QString()));
    SqlQuery::run(QStringLiteral("insert into cb_line(pid, xh, cbje) select djd.pid, djd.xh, djd.sl*%1 from djd"
                                 " where exists (select 1 from djm m where m.pid=djd.pid and %2"
                                 " and (m.djtype in (%3) or (m.djtype in (%4) and djd.sl<0)))")
                      .arg(unit, kInMonth, typeList(kSaleTypes + QStringList{DocTypes::CostOutbound}),
                           typeList({DocTypes::Purchase, DocTypes::PurchaseOther, DocTypes::Stocktake})),
                  p);
    steps.finish();
}

CostPeriod NextCostPeriod(const QDate &today)
{
    QDate start;
    const QVariant last = SqlQuery::scalar(QStringLiteral("select edate from kjq order by pid desc limit 1"));
    if (last.isValid() && !last.isNull()) {
        start = MyFun::TextToDateTime(last.toString()).date().addDays(1);
    } else {
        const QVariant first = SqlQuery::scalar(QStringLiteral("select min(djdate) from djm"));
        start = first.isNull() ? today : MyFun::TextToDateTime(first.toString()).date();
    }
    if (!start.isValid())
        start = today;
    const QDate sdt(start.year(), start.month(), 1);
    return {sdt, sdt.addMonths(1).addDays(-1)};
}

QString UncostedNotice(const QDate &edt, const QDate &today)
{
    const CostPeriod next = NextCostPeriod(today);
    if (!edt.isValid() || next.sdt > edt)
        return QString();
    return next.sdt.toString(QStringLiteral("yyyy-MM")) + QStringLiteral(" 起的月份尚未计算成本");
}

QString CostMethodName()
{
    const QString t = DBFun::GetParam(QStringLiteral("CBTYPE"));
    if (t == QLatin1String("0"))
        return QStringLiteral("加权平均法");
    if (t == QLatin1String("1"))
        return QStringLiteral("先进先出法");
    if (t == QLatin1String("2"))
        return QStringLiteral("按批次计价");
    return QString();
}

namespace {

// Everything a month's costs are computed from, as one text: the document lines up to the
// month's end (those before the month and those inside it apart), the opening balances, the
// months recorded and the method. Lines of documents stored after `lastPid` are left out: a
// sale saved while the month was computed comes after the calculation, as it would had it
// been saved a moment later (it is costed with its month when that month is calculated again).
QString costInputs(const QVariantMap &month, qint64 lastPid)
{
    QVariantMap p = month;
    p.insert(QStringLiteral(":last"), lastPid);
    QStringList out;
    SqlQuery lines(
        QStringLiteral("select case when m.djdate<:sdt then 0 else 1 end as inmonth, count(*), sum(d.pid), sum(d.xh),"
                       " sum(d.sl), sum(d.je), sum(d.inprice), sum(d.zkd), sum(length(d.spno)), sum(length(d.pccode)),"
                       " sum(length(m.djtype))"
                       " from djm m cross join djd d on m.pid=d.pid where m.djdate<=:edt and m.pid<=:last"
                       " group by 1 order by 1"));
    bindMonth(lines, p);
    lines.exec();
    while (lines.next())
        for (int i = 0; i < 11; ++i)
            out << lines.value(i).toString();
    out << QStringLiteral("|");
    SqlQuery other(QStringLiteral(
        "select (select count(*) from djm m where m.pid<=:last), (select count(*) from djm2 m where m.pid<=:last),"
        " (select count(*) from bala), (select sum(qcsl) from bala), (select sum(qcje) from bala),"
        " (select sum(length(pccode)) from bala), (select count(*) from kjq), (select max(pid) from kjq),"
        " (select pvalue from params where pcode='CBTYPE')"));
    other.bind(QStringLiteral(":last"), lastPid).exec();
    if (other.next())
        for (int i = 0; i < 9; ++i)
            out << other.value(i).toString();
    return out.join(QLatin1Char(','));
}

} // namespace

void WriteComputedCosts(const QString &method)
{
    if (method != QLatin1String("0") && method != QLatin1String("1") && method != QLatin1String("2"))
        return;
    const bool fifo = method == QLatin1String("1");
    SqlQuery::run(QStringLiteral("update djd set cbje=c.cbje%1 from cb_line c where djd.pid=c.pid and djd.xh=c.xh")
                      .arg(fifo ? QStringLiteral(", outsl=c.outsl") : QString()));
    SqlQuery::run(QStringLiteral("update goods set cbsl=c.cbsl, cbje=c.cbje%1 from cb_goods c where goods.spno=c.spno")
                      .arg(fifo ? QStringLiteral(", qcsl=c.qcsl, qcje=c.qcje") : QString()));
}

namespace {

// How often a month is computed again because its documents changed meanwhile.
constexpr int kCostAttempts = 3;

} // namespace

CostRunResult RunCostCalculation(const QDate &sdt, const QDate &edt, const CostProgress &progress)
{
    // The month is computed from a snapshot, without the write lock, into the connection's
    // working tables; then one short write transaction checks that nothing it was computed
    // from changed meanwhile and writes the results with the month's record. Tills go on
    // saving while a busy month is computed; the month's costs appear whole or not at all.
    try {
        const QVariantMap month = monthParams(sdt, edt);
        for (int attempt = 0; attempt < kCostAttempts; ++attempt) {
            PrepareCostWork();
            ReadSnapshot read;
            const qint64 lastPid =
                SqlQuery::scalar(
                    QStringLiteral("select %1")
                        .arg(Dialect::greatest({QStringLiteral("(select coalesce(max(pid),0) from djm)"),
                                                QStringLiteral("(select coalesce(max(pid),0) from djm2)")})))
                    .toLongLong();
            const QString inputs = costInputs(month, lastPid);
            const QString method = DBFun::GetParam(QStringLiteral("CBTYPE"));
            if (method == QLatin1String("0"))
                CalcCostAverage(sdt, edt, progress);
            else if (method == QLatin1String("1"))
                CalcCostFifo(sdt, edt, progress);
            else if (method == QLatin1String("2"))
                CalcCostBatch(sdt, edt, progress);
            read.commit();

            Transaction t;
            if (costInputs(month, lastPid) != inputs)
                continue; // a document of the month or before changed: computed again
            WriteComputedCosts(method);
            // The month's line costs changed: its month rows follow in the same transaction.
            DBFun::RebuildMonthSummary(sdt, edt);
            SqlQuery::run(QStringLiteral("insert into kjq(xyear, xmonth, sdate, edate, cbflag)"
                                         " values(:y, :m, :s, :e, :f)"),
                          {{QStringLiteral(":y"), sdt.year()},
                           {QStringLiteral(":m"), sdt.month()},
                           {QStringLiteral(":s"), MyFun::DayStartText(sdt)},
                           {QStringLiteral(":e"), MyFun::DayEndText(edt)},
                           {QStringLiteral(":f"), QStringLiteral("已计算")}});
            t.commit();
            ChangeNotice::Send(
                {QStringLiteral("djd"), QStringLiteral("goods"), QStringLiteral("balm"), QStringLiteral("kjq")});
            return {true, QString()};
        }
        return {false, QStringLiteral("计算成本失败(计算期间本月或以前的单据被修改，请重新计算)")};
    } catch (const DbError &e) {
        return {false, QStringLiteral("计算成本失败(") + e.message() + QLatin1Char(')')};
    }
}

QString CostQuestion(const CostPeriod &p, const QDate &today)
{
    const QString fmt = QStringLiteral("yyyy-MM-dd");
    const QString notEnded =
        p.edt >= today
            ? QStringLiteral("%1 尚未结束，之后的单据不会计入本月成本。").arg(p.sdt.toString(QStringLiteral("yyyy-MM")))
            : QString();
    return notEnded + QStringLiteral("要计算") + p.sdt.toString(fmt) + QStringLiteral("至") + p.edt.toString(fmt) +
           QStringLiteral("的成本吗？");
}

QSqlQuery OpenCostPeriods()
{
    return OpenList(QStringLiteral("select xyear, xmonth, %1 as sdate, %2 as edate, cbflag from kjq order by pid")
                        .arg(Dialect::dayOf(QStringLiteral("sdate")), Dialect::dayOf(QStringLiteral("edate"))));
}

bool DeleteLastCostPeriod()
{
    const bool deleted = SqlQuery::run(QStringLiteral("delete from kjq where pid=(select max(pid) from kjq)")) > 0;
    if (deleted)
        ChangeNotice::Send({QStringLiteral("kjq")});
    return deleted;
}

} // namespace CbFun
