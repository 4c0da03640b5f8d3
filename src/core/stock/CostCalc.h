#pragma once
// The monthly cost calculation: line costs (djd.cbje) of the outbound lines of one calendar
// month, by the method the parameter CBTYPE names ("0" weighted average, "1" first in first
// out, "2" by batch code). Months are calculated one after another and recorded in kjq.
// A month runs from 00:00:00 of its first day to 23:59:59 of its last day.

#include <QDate>
#include <QSqlQuery>
#include <QString>
#include <functional>

namespace CbFun {

// A goods code as the tables compare it (ASCII letters without regard to case), for maps.
QString CodeKey(const QString &spno);
// CodeKey(a) == CodeKey(b), without making either key.
bool SameCode(const QString &a, const QString &b);

struct CostPeriod {
    QDate sdt; // first day of the month
    QDate edt; // last day of the month
};

// Told how far a calculation has come (done of total); may be empty.
using CostProgress = std::function<void(int done, int total)>;

// The working tables of a calculation on the shop's connection, made when missing and emptied;
// on a server outside any transaction or inside a write transaction.
void PrepareCostWork();
// The three methods: they compute the month into the connection's working tables (cb_goods,
// cb_line) inside the caller's read snapshot, for RunCostCalculation to write; they raise DbError.
void CalcCostAverage(const QDate &sdt, const QDate &edt, const CostProgress &progress = {});
void CalcCostFifo(const QDate &sdt, const QDate &edt, const CostProgress &progress = {});
void CalcCostBatch(const QDate &sdt, const QDate &edt, const CostProgress &progress = {});

// Writes what the method `method` (CBTYPE) computed: the month's line costs (djd.cbje, and the
// quantity taken from purchase lines, outsl, first in first out) and the goods' cost positions.
// Inside the caller's write transaction.
void WriteComputedCosts(const QString &method);

// The month that follows the last recorded one; without a record, the month of the earliest
// document (today's month when there is none).
CostPeriod NextCostPeriod(const QDate &today = QDate::currentDate());

// For a report up to `edt` that reads costs: "2026-11 起的月份尚未计算成本" when a month up to
// `edt` has not been calculated yet (its costs read as 0); empty otherwise.
QString UncostedNotice(const QDate &edt, const QDate &today = QDate::currentDate());

// The method in force, as the cost screen names it: "加权平均法", "先进先出法", "按批次计价";
// empty when CBTYPE is missing or unknown (nothing is then computed).
QString CostMethodName();

struct CostRunResult {
    bool ok = false;
    QString message; // "计算成本失败(" + reason + ")" when not ok
};

// Calculates the month with the method in force and records it in kjq ("已计算"). The month is
// computed from a snapshot without the write lock (tills go on saving), then written with its
// record in one short write transaction, after checking that no document of the month or
// before, no opening balance and no record changed meanwhile (else it is computed again, up to
// three times). A sale saved while the month was computed comes after the calculation and is
// not costed, as one saved a moment later. On any failure nothing is changed and nothing
// recorded.
CostRunResult RunCostCalculation(const QDate &sdt, const QDate &edt, const CostProgress &progress = {});

// The question the screen asks before a run: "要计算" + first day + "至" + last day + "的成本吗？";
// for a month that has not ended by `today`, it says first that sales and receipts still to
// come in the month will not be costed.
QString CostQuestion(const CostPeriod &p, const QDate &today = QDate::currentDate());

// The recorded months for the cost screen: xyear, xmonth, sdate, edate (the days), cbflag, in
// the order they were calculated.
QSqlQuery OpenCostPeriods();

// Removes the latest kjq record; false when there is none. The costs written stay.
bool DeleteLastCostPeriod();

} // namespace CbFun
