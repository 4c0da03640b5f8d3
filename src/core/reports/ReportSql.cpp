/*
 * Helpers that the report statements share: optional filter clauses with bound parameters, the
 * date-range check and its parameters, and movement statements per goods. These read whole months
 * from the month rows in balm and the cut days of a month from document lines. fill then runs a
 * statement into a report's rows. movementParts and perGoods are used together: the parts go in,
 * and one statement summed per spno comes out.
 */
#include "ReportSql.h"

#include "MyFun.h"
#include "RecordSql.h"
#include "Dialect.h"
#include "Sql.h"

namespace RS {

void condition(QString &sql, QVariantMap &params, const QString &value, const QString &clause, const QString &name,
               const QString &bound)
{
    // An empty value adds neither the clause nor the parameter. A non-empty bound is stored in
    // place of the value, which is how categoryCondition binds a like pattern.
    if (value.isEmpty())
        return;
    sql += clause;
    params.insert(name, bound.isEmpty() ? value : bound);
}

void categoryCondition(QString &sql, QVariantMap &params, const QString &typeno)
{
    // Binds LikePrefix of the code against g.typeno, with backslash declared as the escape
    // character.
    condition(sql, params, typeno, QStringLiteral(" and g.typeno like :typeno escape '\\'"), QStringLiteral(":typeno"),
              LikePrefix(typeno));
}

bool rangeValid(const ReportFilter &f)
{
    // columnsOnly also counts as not valid, so a screen that is setting up its grid gets the
    // columns without any query.
    return !f.columnsOnly && f.sdt.isValid() && f.edt.isValid() && f.sdt <= f.edt;
}

QVariantMap rangeParams(const ReportFilter &f)
{
    return {{QStringLiteral(":sdt"), MyFun::DayStartText(f.sdt)}, {QStringLiteral(":edt"), MyFun::DayEndText(f.edt)}};
}

QStringList movementParts(const QDate &from, const QDate &to, QVariantMap &params, const QString &tag)
{
    QStringList parts;
    auto lines = [&](const QDate &a, const QDate &b) {
        // Each line part gets its own names from the tag and the number of parts so far: tag r
        // gives :rl0b and :rl0a for the first part and :rl1b for the next, so no two parts share a
        // parameter.
        const QString n = QStringLiteral(":%1l%2").arg(tag).arg(parts.size());
        QString sql = QStringLiteral("select d.spno as spno, m.djtype as djtype, d.sl as sl, d.je as je, d.cbje as cbje"
                                     " from djm m cross join djd d on m.pid=d.pid where m.djdate<=%1b")
                          .arg(n);
        params.insert(n + QLatin1Char('b'), MyFun::DayEndText(b));
        if (a.isValid()) {
            sql += QStringLiteral(" and m.djdate>=%1a").arg(n);
            params.insert(n + QLatin1Char('a'), MyFun::DayStartText(a));
        }
        parts << sql;
    };
    const QDate toMonth(to.year(), to.month(), 1);
    // The first days of the first and the last whole month.
    const QDate first = !from.isValid() || from.day() == 1 ? from : QDate(from.year(), from.month(), 1).addMonths(1);
    // last is the month of to when to is that month's last day, otherwise the month before. For a
    // range from the 15th of one month to the 10th of the month two later, first and last both
    // name the middle month.
    const QDate last = to == toMonth.addMonths(1).addDays(-1) ? toMonth : toMonth.addMonths(-1);
    // No whole month lies between: from the 5th to the 20th of one month, first is past last, and
    // the whole range comes from lines.
    if (first.isValid() && first > last) {
        lines(from, to);
    } else {
        const QString m = QStringLiteral(":%1m").arg(tag);
        QString sql = QStringLiteral("select b.spno as spno, b.djtype as djtype, b.sl as sl, b.je as je, b.cbje as cbje"
                                     " from balm b where b.ym<=") +
                      m + QLatin1Char('2');
        // Months are compared as yyyy-MM text; an invalid from uses 0000-00 as the lower bound.
        params.insert(m + QLatin1Char('2'), last.toString(QStringLiteral("yyyy-MM")));
        // Since the first: every dated month (an undated document's month is empty).
        sql += QStringLiteral(" and b.ym>=") + m + QLatin1Char('1');
        params.insert(m + QLatin1Char('1'),
                      first.isValid() ? first.toString(QStringLiteral("yyyy-MM")) : QStringLiteral("0000-00"));
        parts << sql;
        // The days before first and the days after the end of last's month come from lines, as
        // separate parts after the month-row part.
        if (from.isValid() && from < first)
            lines(from, first.addDays(-1));
        if (to > last.addMonths(1).addDays(-1))
            lines(last.addMonths(1), to);
    }
    return parts;
}

QString movements(const QDate &from, const QDate &to, QVariantMap &params, const QString &tag)
{
    return movementParts(from, to, params, tag).join(QStringLiteral(" union all "));
}

QString perGoods(const QStringList &parts, const QList<QPair<QString, QString>> &sums, const QString &where)
{
    QStringList inner, outer;
    for (const auto &[expression, alias] : sums) {
        inner << expression + QStringLiteral(" as ") + alias;
        outer << QStringLiteral("sum(x.%1) as %1").arg(alias);
    }
    QStringList grouped;
    for (const QString &part : parts)
        grouped << QStringLiteral("select l.spno as spno, %1 from (%2) l%3 group by l.spno")
                       .arg(inner.join(QStringLiteral(", ")), part, where);
    // A single part already has one row per goods and needs no outer grouping.
    if (grouped.size() == 1)
        return grouped.first();
    // Adds the per-goods sums of all parts, so goods that appear in both the month rows and the
    // lines end up with one row.
    return QStringLiteral("select x.spno as spno, %1 from (%2) x group by x.spno")
        .arg(outer.join(QStringLiteral(", ")), grouped.join(QStringLiteral(" union all ")));
}

void fill(Report &r, const QString &sql, const QVariantMap &params)
{
    QSqlQuery q = OpenList(sql, params);
    const int n = int(r.columns.size());
    while (q.next()) {
        QVariantList row;
        row.reserve(n);
        // Columns are read by position and only as many as the report has, so the select list must
        // follow the report's column order; extra trailing columns are ignored.
        for (int i = 0; i < n; ++i)
            row.append(Dialect::readValue(q.value(i)));
        r.rows.append(row);
    }
}

} // namespace RS
