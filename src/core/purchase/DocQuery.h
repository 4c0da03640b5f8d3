#pragma once
// The document lists of the purchase receipt and stocktake screens ("查询单据"): headers found
// by date range, vendor, number range, state and operator, newest first, and the lines of
// one header. Every value is bound.

#include "RecordTable.h"

#include <QDate>
#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QVariantMap>

// A statement with its parameters, for screens that show it through a query model.
struct BoundSql {
    QString sql;
    QVariantMap params;
    // Prepares, binds and runs it on the shop's connection (scrollable, for models);
    // raises DbError.
    QSqlQuery open() const;
};

namespace DocQuery {

struct Filter {
    QString djtype;           // DocTypes::Purchase or DocTypes::Stocktake
    QDate sdt, edt;           // from 00:00:00 of sdt to 23:59:59 of edt
    QString sellerno;         // empty: every vendor
    QString djnoFrom, djnoTo; // compared as text; empty: no bound
    bool voided = false;      // "作废": djm2/djd2; "正常": djm/djd
    QString oper;             // psn_dj; empty: every operator
};

struct HeaderRow {
    qint64 pid = 0;
    QDate djdate;
    QString djno;
    QString sellerno;
    QString sellername; // "厂商"
    double hjje = 0;
    QString psn_dj;
    QString mm; // the document's memo ("摘要")
};

struct LineRow {
    int xh = 0;
    QString spno, spname, spmodal, spdw;
    double sl = 0, price = 0, je = 0;
};

// Columns of the header statement, in this order: pid, djdate, djno, sellerno, sellername,
// hjje, psn_dj, mm. djdate is the stored text ("yyyy-MM-dd HH:mm:ss").
BoundSql HeadersSql(const Filter &f);
// The same headers read a page at a time (RecordTable::loadPaged), newest first.
PagedSource HeadersPages(const Filter &f);
// Columns: pid, xh, spno, spname, spmodal, spdw, sl, price, je; ordered by xh.
BoundSql LinesSql(qint64 pid, bool voided);

QList<HeaderRow> FindHeaders(const Filter &f);
QList<LineRow> DocumentLines(qint64 pid, bool voided);

} // namespace DocQuery
