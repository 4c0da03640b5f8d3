#pragma once
// Helpers the report queries share: column definitions, optional filters bound as
// parameters, the date range, and filling a report from a statement whose select list
// follows the report's columns.

#include "Report.h"

#include <QVariantMap>

namespace RS {

// An empty report: its section (column settings), title and columns.
inline Report make(const QString &section, const QString &title, const QList<ReportColumn> &columns)
{
    Report r;
    r.section = section;
    r.title = title;
    r.columns = columns;
    return r;
}

inline ReportColumn col(const QString &field, const QString &title, int width = 100)
{
    ReportColumn c;
    c.field = field;
    c.title = title;
    c.width = width;
    return c;
}
// A quantity with a sum under it.
inline ReportColumn qty(const QString &field, const QString &title, int width = 80)
{
    ReportColumn c = col(field, title, width);
    c.numeric = true;
    c.footer = ReportColumn::Sum;
    return c;
}
// An amount ("0.00") with a sum under it.
inline ReportColumn money(const QString &field, const QString &title, int width = 90)
{
    ReportColumn c = qty(field, title, width);
    c.format = QStringLiteral("#,##0.00"); // 111,572,298.03
    return c;
}
inline ReportColumn noSum(ReportColumn c)
{
    c.footer = ReportColumn::NoFooter;
    return c;
}
inline ReportColumn footerText(ReportColumn c, const QString &text)
{
    c.footer = ReportColumn::Text;
    c.footerText = text;
    return c;
}
inline ReportColumn totalText(ReportColumn c)
{
    return footerText(c, QStringLiteral("合计："));
}
// The footer counts the rows (the documents of a document list).
inline ReportColumn count(ReportColumn c)
{
    c.footer = ReportColumn::Count;
    return c;
}
inline ReportColumn band(ReportColumn c, const QString &title)
{
    c.band = title;
    return c;
}
inline ReportColumn hidden(const QString &field, bool numeric = false)
{
    ReportColumn c = col(field, field);
    c.numeric = numeric;
    c.shown = false;
    return c;
}

// Adds `clause` with its parameter when `value` is not empty (bound as `bound` when given).
void condition(QString &sql, QVariantMap &params, const QString &value, const QString &clause, const QString &name,
               const QString &bound = QString());

// " and g.typeno like …": the goods of the chosen category and of every category under it
// (goods aliased g); nothing when no category is chosen.
void categoryCondition(QString &sql, QVariantMap &params, const QString &typeno);

// False when the range is reversed or incomplete: the report then has no rows.
bool rangeValid(const ReportFilter &f);
// ":sdt" at 00:00:00 of the first day, ":edt" at 23:59:59 of the last.
QVariantMap rangeParams(const ReportFilter &f);

// The lines of the live documents dated from..to (an invalid `from`: since the first), as rows
// (spno, djtype, sl, je, cbje) to sum per goods and type: the whole months in the range from the
// month rows, the days of a month the range cuts from the lines. Its values go into `params`
// under names that start with `tag`.
QString movements(const QDate &from, const QDate &to, QVariantMap &params, const QString &tag);
// The same as separate statements, to sum one at a time: the month rows' part (when the range
// holds a whole month) first, in goods order, then the cut months' lines.
QStringList movementParts(const QDate &from, const QDate &to, QVariantMap &params, const QString &tag);

// Rows (spno, alias…) summing the parts' rows `l` per goods: {expression over l, alias}, with
// `where` (" where …" or empty) applied to each part. Each part is summed on its own, so the
// month rows are read in goods order and only the per-goods sums of the parts are put together.
QString perGoods(const QStringList &parts, const QList<QPair<QString, QString>> &sums, const QString &where);

// Runs the statement and appends its rows; column i of the result is report column i.
void fill(Report &r, const QString &sql, const QVariantMap &params);

} // namespace RS
