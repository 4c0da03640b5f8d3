/*
 * Times the program's monthly cost methods and its stock, margin and retail reports against
 * hand-written SQL on the generated shop, printing each pair through PrintResult. Each cost method
 * runs in a transaction that is rolled back, so every repetition starts from the same costs. The
 * June line cost is read before that rollback, so the weighted average can be compared with plain
 * SQL. Two full cost runs are then made for real, timed, and their period deleted. Year and
 * cut-period reports have their row counts compared, and checkAgainstLines compares their sums
 * with the document lines.
 */
#include "CostBench.h"

#include "CbFun.h"
#include "CostCalc.h"
#include "DBFun.h"
#include "MainDM.h"
#include "MyFun.h"
#include "Report.h"
#include "RetailReports.h"
#include "Sql.h"
#include "StockReports.h"
#include "Timer.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSqlQuery>
#include <array>
#include <cstdio>

namespace {

// June 2026, given both as dates for the cost methods and as a text filter on m.djdate for SQL;
// the two must cover the same month.
const QDate kSdt(2026, 6, 1), kEdt(2026, 6, 30);
const QString kMonth = QStringLiteral("m.djdate between '2026-06-01 00:00:00' and '2026-06-30 23:59:59'");

// The sum of cost over all lines dated in June, or zero when there are none; this is the figure
// compared between methods.
double monthCost()
{
    return SqlQuery::scalar(
               QStringLiteral("select coalesce(sum(d.cbje),0) from djm m join djd d on m.pid=d.pid where %1")
                   .arg(kMonth))
        .toDouble();
}

// The plainest set-based statements for the weighted average of the month.
void plainAverage()
{
    // Builds each goods' base quantity and cost in goods.cbsl and goods.cbje over four updates,
    // then prices June's outbound lines at that average.
    QSqlQuery q(TdmMain::db());
    q.exec(QStringLiteral("update goods set cbsl=0, cbje=0"));
    q.exec(
        QStringLiteral("update goods set cbsl=coalesce(s.sl,0), cbje=coalesce(s.je,0) from (select spno, sum(qcsl) sl,"
                       " sum(qcje) je from bala group by spno) s where goods.spno=s.spno"));
    // Before June, types 101, 102 and 501 add quantity and amount. Types 201, 202 and 203 subtract
    // their quantity and their already stored cost.
    q.exec(
        QStringLiteral("update goods set cbsl=cbsl+s.sl, cbje=cbje+s.je from (select d.spno spno,"
                       " sum(case when m.djtype in ('101','102','501') then d.sl else -d.sl end) sl,"
                       " sum(case when m.djtype in ('101','102','501') then d.je else -coalesce(d.cbje,0) end) je"
                       " from djm m join djd d on m.pid=d.pid where m.djtype in ('101','102','501','201','202','203')"
                       " and m.djdate<'2026-06-01 00:00:00' group by d.spno) s where goods.spno=s.spno"));
    // Only June's inbound types 101 and 102 join the base, so each goods has one average for all
    // of its June outbound lines.
    q.exec(QStringLiteral(
               "update goods set cbsl=cbsl+s.sl, cbje=cbje+s.je from (select d.spno spno, sum(d.sl) sl, sum(d.je) je"
               " from djm m join djd d on m.pid=d.pid where m.djtype in ('101','102') and %1 group by d.spno) s"
               " where goods.spno=s.spno")
               .arg(kMonth));
    // A line's cost is quantity × cbje / cbsl, rounded to cents; with cbsl 100 and cbje 250, a
    // line of 3 gets 7.50. A base near zero gives 0. The exists condition leaves a line untouched
    // when its goods is missing, instead of setting it to null.
    q.exec(
        QStringLiteral(
            "update djd set cbje=(select case when abs(g.cbsl)<0.00001 then 0 else round(djd.sl*g.cbje/g.cbsl,2)"
            " end from goods g where g.spno=djd.spno) where pid in (select m.pid from djm m where"
            " m.djtype in ('201','202','203','301') and %1) and exists (select 1 from goods g where g.spno=djd.spno)")
            .arg(kMonth));
}

// The statement per line of the outbound step, as the average method was first written.
void perLineAverageStep()
{
    // Uses the same averages as plainAverage's last update but runs a new prepared update per
    // line, so it must run after plainAverage has filled goods.cbsl and goods.cbje.
    QSqlQuery sel(TdmMain::db());
    sel.exec(QStringLiteral("select d.pid, d.xh, d.sl, g.cbsl, g.cbje from djm m join djd d on d.pid=m.pid join goods g"
                            " on d.spno=g.spno where m.djtype in ('201','202','203','301') and %1")
                 .arg(kMonth));
    while (sel.next()) {
        QSqlQuery upd(TdmMain::db());
        upd.prepare(QStringLiteral("update djd set cbje=:c where pid=:p and xh=:x"));
        const double cbsl = sel.value(3).toDouble();
        upd.bindValue(QStringLiteral(":c"),
                      qAbs(cbsl) < 0.00001 ? 0.0 : sel.value(2).toDouble() * sel.value(4).toDouble() / cbsl);
        upd.bindValue(QStringLiteral(":p"), sel.value(0));
        upd.bindValue(QStringLiteral(":x"), sel.value(1));
        upd.exec();
    }
}

// The program's calculation of the month, written into the shop (as a run writes it).
void ourCost(void (*method)(const QDate &, const QDate &, const CbFun::CostProgress &), const char *cbtype)
{
    // Work is prepared, the method computes with no progress callback, and the results are written
    // under the cost type code. Callers pair "0" with average, "1" with first in first out and "2"
    // with batch.
    CbFun::PrepareCostWork();
    method(kSdt, kEdt, {});
    CbFun::WriteComputedCosts(QString::fromLatin1(cbtype));
}

// Runs fn in a transaction that is rolled back, so that every repetition starts alike.
double rolledBack(const std::function<void()> &fn, int reps, double *cost = nullptr)
{
    // cost receives the figure from the last repetition. It is read before the rollback, so it
    // still sees what fn wrote.
    return MedianMs(
        [&] {
            Transaction t;
            fn();
            if (cost)
                *cost = monthCost();
        },
        reps);
}

int plainRows(const QString &sql)
{
    QSqlQuery q(TdmMain::db());
    // Forward-only, so rows are counted without being kept.
    q.setForwardOnly(true);
    q.exec(sql);
    int n = 0;
    while (q.next())
        ++n;
    return n;
}

// The stock movement and gross margin (whole months from the month rows) against the same sums
// straight from the lines, and the month rows against the lines' sums; a difference is printed.
void checkAgainstLines(const ReportFilter &f)
{
    QSqlQuery q(TdmMain::db());
    // Per-type sums over whole days, from the start of f.sdt to the end of f.edt. Index 0 is
    // quantity, 1 is amount and 2 is cost, with null costs counted as zero.
    q.prepare(QStringLiteral("select m.djtype, sum(d.sl), sum(d.je), sum(coalesce(d.cbje,0)) from djm m join djd d"
                             " on m.pid=d.pid where m.djdate>=:s and m.djdate<=:e group by m.djtype"));
    q.bindValue(QStringLiteral(":s"), MyFun::DayStartText(f.sdt));
    q.bindValue(QStringLiteral(":e"), MyFun::DayEndText(f.edt));
    q.exec();
    // A type with no lines gives a zero-filled array from byType.value, so its report columns are
    // compared against 0.
    QHash<QString, std::array<double, 3>> byType;
    while (q.next())
        byType.insert(q.value(0).toString(), {q.value(1).toDouble(), q.value(2).toDouble(), q.value(3).toDouble()});
    auto total = [](const Report &r, const char *field) {
        double t = 0;
        for (int i = 0; i < r.rows.size(); ++i)
            t += r.number(i, QString::fromLatin1(field));
        return t;
    };
    int figures = 0, wrong = 0;
    // The tolerance is 1e-6 plus a billionth of the line figure; for 1,000,000 it allows 0.001001.
    // Every call counts one figure, and a miss is both printed and counted.
    auto same = [&](const char *what, double ours, double lines) {
        ++figures;
        if (qAbs(ours - lines) > 1e-6 + 1e-9 * qAbs(lines)) {
            ++wrong;
            std::printf("  MISMATCH %s: %.6f vs %.6f from the lines\n", what, ours, lines);
        }
    };
    const Report mv = StockReports::StockMovement(f);
    struct Col {
        const char *sl, *je, *type;
        int amount; // 1: the amount, 2: the cost
    };
    // Inbound and stocktake amount columns are compared with the lines' amount. Outbound columns
    // 201, 202 and 203 are compared with the lines' cost.
    for (const Col &c : {Col{"grsl", "grje", "101", 1}, Col{"fgsl", "fgje", "102", 1}, Col{"pdsl", "pdje", "302", 1},
                         Col{"xssl", "xsje", "201", 2}, Col{"fxsl", "fxje", "202", 2}, Col{"lssl", "lsje", "203", 2}}) {
        const auto s = byType.value(QString::fromLatin1(c.type));
        same(c.sl, total(mv, c.sl), s[0]);
        same(c.je, total(mv, c.je), s[c.amount]);
    }
    const Report gm = StockReports::GrossMargin(f);
    // The margin totals are the sums over the three sale types 201, 202 and 203.
    double sl = 0, je = 0, cb = 0;
    for (const char *t : {"201", "202", "203"}) {
        const auto s = byType.value(QString::fromLatin1(t));
        sl += s[0], je += s[1], cb += s[2];
    }
    same("margin sl", total(gm, "sl"), sl);
    same("margin xsje", total(gm, "xsje"), je);
    same("margin cbje", total(gm, "cbje"), cb);
    const Report rs = RetailReports::GoodsSummary(f);
    same("retail sl", total(rs, "sl"), byType.value(QStringLiteral("203"))[0]);
    same("retail je", total(rs, "je"), byType.value(QStringLiteral("203"))[1]);
    const auto rows = [](const QString &sql) {
        QSqlQuery r(TdmMain::db());
        r.exec(sql);
        r.next();
        return std::array<double, 4>{r.value(0).toDouble(), r.value(1).toDouble(), r.value(2).toDouble(),
                                     r.value(3).toDouble()};
    };
    // The month rows are compared with all dated lines that have goods across the whole table, not
    // just the filter's period. The four figures are row count, quantity, amount and cost.
    const auto ours = rows(QStringLiteral("select sum(cnt), sum(sl), sum(je), sum(cbje) from balm"));
    const auto lines = rows(QStringLiteral("select count(*), sum(d.sl), sum(d.je), sum(coalesce(d.cbje,0)) from djm m"
                                           " join djd d on m.pid=d.pid where m.djdate is not null and d.spno is not null"));
    for (int i = 0; i < 4; ++i)
        same("month rows", ours[i], lines[i]);
    // Each call checks 21 figures: 12 from movement, 3 from margin, 2 from retail and 4 from the
    // month rows.
    std::printf("  differential check %s..%s: %d figures, %d differ\n", qPrintable(f.sdt.toString(Qt::ISODate)),
                qPrintable(f.edt.toString(Qt::ISODate)), figures, wrong);
}

} // namespace

void RunCostBenches(int reps)
{
    // Slow benches use a third of the repetitions, but at least one: reps 10 gives 3 and reps 2
    // gives 1.
    const int slow = qMax(1, reps / 3);
    const int lines =
        SqlQuery::scalar(QStringLiteral("select count(*) from djm m join djd d on m.pid=d.pid where %1").arg(kMonth))
            .toInt();
    double ours = 0, plain = 0;
    PrintResult({QStringLiteral("Cost, weighted average, one month (%1 lines)").arg(lines),
                 rolledBack([] { ourCost(&CbFun::CalcCostAverage, "0"); }, slow, &ours),
                 rolledBack(plainAverage, slow, &plain)});
    // Allows half a cent per June line: with 20,000 lines, the two totals may differ by up to
    // 100.00.
    if (qAbs(ours - plain) > 0.005 * lines)
        std::printf("  MISMATCH: month cost %.2f vs %.2f\n", ours, plain);
    // The plain side runs plainAverage and then rewrites the outbound costs one line at a time, so
    // its timing includes both.
    PrintResult({QStringLiteral("  the same, outbound step a statement per line (reference)"),
                 rolledBack([] { ourCost(&CbFun::CalcCostAverage, "0"); }, slow),
                 rolledBack(
                     [] {
                         plainAverage();
                         perLineAverageStep();
                     },
                     slow)});
    // Here and for batch the methods are only timed; no cost comparison is made.
    PrintResult({QStringLiteral("Cost, first in first out, one month (against the average's plain SQL)"),
                 rolledBack([] { ourCost(&CbFun::CalcCostFifo, "1"); }, slow), rolledBack(plainAverage, slow)});
    PrintResult({QStringLiteral("Cost, by batch, one month (against the average's plain SQL)"),
                 rolledBack([] { ourCost(&CbFun::CalcCostBatch, "2"); }, slow), rolledBack(plainAverage, slow)});

    // The whole run as the cost screen starts it, and the part of it that holds the write lock
    // (from the end of the computation to the commit): what a till saving meanwhile waits for.
    for (const char *cbtype : {"0", "1"}) {
        // The run follows the CBTYPE parameter, so it is set for each run and restored afterwards.
        const QString before = DBFun::GetParam(QStringLiteral("CBTYPE"));
        DBFun::SetParam(QStringLiteral("CBTYPE"), QString::fromLatin1(cbtype));
        QElapsedTimer run;
        qint64 computed = 0;
        run.start();
        // The callback stamps the time when done equals total; everything after that counts as
        // holding the lock. If that report never comes, computed stays 0 and the whole run is
        // printed as lock time.
        const CbFun::CostRunResult r = CbFun::RunCostCalculation(kSdt, kEdt, [&](int done, int total) {
            if (done == total)
                computed = run.elapsed();
        });
        const qint64 whole = run.elapsed();
        std::printf("Cost run, %s, one month: whole run %lld ms, write lock held %lld ms%s\n",
                    cbtype[0] == '0' ? "weighted average" : "first in first out", static_cast<long long>(whole),
                    static_cast<long long>(whole - computed),
                    r.ok ? "" : qPrintable(QStringLiteral(" FAILED ") + r.message));
        // These runs are committed, so the period each one created is deleted before the next run.
        CbFun::DeleteLastCostPeriod();
        DBFun::SetParam(QStringLiteral("CBTYPE"), before);
    }
    {
        QElapsedTimer t;
        t.start();
        // Timed once, not as a median.
        CbFun::ReorganiseStock();
        std::printf("Stock reorganisation, whole run: %lld ms\n", static_cast<long long>(t.elapsed()));
    }

    ReportFilter year;
    year.sdt = QDate(2026, 1, 1);
    year.edt = QDate(2026, 12, 31);
    int n = 0, m = 0;
    PrintResult({QStringLiteral("Stock movement with cost, one year"),
                 MedianMs([&] { n = int(StockReports::StockMovement(year).rows.size()); }, reps),
                 MedianMs(
                     [&] {
                         m = plainRows(QStringLiteral(
                             "select d.spno, m.djtype, sum(d.sl), sum(d.cbje), sum(d.je) from djd d left join djm m"
                             " on d.pid=m.pid left join goods g on d.spno=g.spno where m.djdate>='2026-01-01 00:00:00'"
                             " and m.djdate<='2026-12-31 23:59:59' group by d.spno, m.djtype"));
                     },
                     reps)});
    PrintResult({QStringLiteral("Gross margin, one year"),
                 MedianMs([&] { n = int(StockReports::GrossMargin(year).rows.size()); }, reps),
                 MedianMs(
                     [&] {
                         m = plainRows(QStringLiteral(
                             "select d.spno, g.spname, g.spmodal, sum(d.sl), sum(d.je), sum(d.cbje) from djm m, djd d,"
                             " goods g where m.pid=d.pid and d.spno=g.spno and m.djdate between '2026-01-01 00:00:00'"
                             " and '2026-12-31 23:59:59' and djtype in ('201','202','203')"
                             " group by d.spno, g.spname, g.spmodal"));
                     },
                     reps)});
    // n and m were last set by the gross margin benches, so this compares only their row counts.
    if (n != m)
        std::printf("  MISMATCH: %d vs %d rows\n", n, m);
    checkAgainstLines(year);
    ReportFilter cut;
    cut.sdt = QDate(2026, 1, 15);
    cut.edt = QDate(2026, 11, 20);
    // The period starts and ends inside months, unlike the year.
    PrintResult({QStringLiteral("Stock movement with cost, 2026-01-15..2026-11-20 (two months cut)"),
                 MedianMs([&] { n = int(StockReports::StockMovement(cut).rows.size()); }, reps),
                 MedianMs(
                     [&] {
                         m = plainRows(QStringLiteral(
                             "select d.spno, m.djtype, sum(d.sl), sum(d.cbje), sum(d.je) from djd d left join djm m"
                             " on d.pid=m.pid left join goods g on d.spno=g.spno where m.djdate>='2026-01-15 00:00:00'"
                             " and m.djdate<='2026-11-20 23:59:59' group by d.spno, m.djtype"));
                     },
                     reps)});
    checkAgainstLines(cut);
    PrintResult({QStringLiteral("Retail goods summary, one year"),
                 MedianMs([&] { n = int(RetailReports::GoodsSummary(year).rows.size()); }, reps),
                 MedianMs(
                     [&] {
                         m = plainRows(QStringLiteral(
                             "select g.typeno, t.typename, d.spno, g.spname, g.spmodal, g.spdw, sum(d.sl), sum(d.je)"
                             " from djm m join djd d on m.pid=d.pid join goods g on d.spno=g.spno left join goodstype t"
                             " on g.typeno=t.typeno where m.djdate between '2026-01-01 00:00:00' and"
                             " '2026-12-31 23:59:59' and m.djtype='203' group by g.typeno, t.typename, d.spno,"
                             " g.spname, g.spmodal, g.spdw order by g.typeno, d.spno"));
                     },
                     reps)});
    if (n != m)
        std::printf("  MISMATCH: %d vs %d rows\n", n, m);
    // An empty filter lists every stock row. The plain side computes the balance as opening plus
    // receipts plus stocktake minus retail, with nulls taken as zero.
    PrintResult({QStringLiteral("Stock query, all goods"),
                 MedianMs([&] { n = int(StockReports::StockQuery({}).rows.size()); }, reps),
                 MedianMs(
                     [&] {
                         m = plainRows(QStringLiteral(
                             "select g.typeno, t.typename, b.spno, g.spname, g.spmodal, g.spdw, b.qcsl, b.grsl, b.pdsl,"
                             " b.lssl, coalesce(b.qcsl,0)+coalesce(b.grsl,0)+coalesce(b.pdsl,0)-coalesce(b.lssl,0)"
                             " from bala b join goods g on b.spno=g.spno left join goodstype t on g.typeno=t.typeno"
                             " order by g.typeno, b.spno"));
                     },
                     reps)});
    if (n != m)
        std::printf("  MISMATCH: %d vs %d rows\n", n, m);
}
