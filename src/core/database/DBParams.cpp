/*
 * Reads and updates shop parameters and code rules, and gives out document ids and numbers.
 * NextPid and NextDocNo only preview, by reading the current maxima. TakePid, TakeHeldPid and
 * TakeDocNo each require an open transaction and advance a counter in one statement, so a taken
 * value commits or rolls back with the rows that use it. Ids come from Dialect::takeId, given one
 * of two IdCounter descriptions that are each built once.
 */
#include "DBFun.h"
#include "Dialect.h"
#include "Sql.h"

namespace DBFun {

QString GetParam(const QString &pcode)
{
    SqlQuery q(QStringLiteral("select pvalue from params where pcode=:pcode"));
    q.bind(QStringLiteral(":pcode"), pcode).exec();
    // A missing parameter reads as an empty string, so callers cannot tell it apart from a stored
    // empty value.
    return q.next() ? q.toString(0) : QString();
}

void SetParam(const QString &pcode, const QString &value)
{
    SqlQuery::run(QStringLiteral("update params set pvalue=:pvalue where pcode=:pcode"),
                  {{QStringLiteral(":pvalue"), value}, {QStringLiteral(":pcode"), pcode}});
}

void LoadCodeRule(const QString &codeno, MyFun::CodeRule &rule)
{
    SqlQuery q(QStringLiteral("select maxstep, len1, len2, len3, len4, len5, len6 from codes where codeno=:codeno"));
    q.bind(QStringLiteral(":codeno"), codeno).exec();
    if (!q.next())
        return;
    MyFun::CodeRule r;
    // Levels are clamped to 0..6, so the loop reads at most len1..len6: maxstep 9 gives 6 levels
    // and maxstep -1 gives none. A fresh rule is filled and assigned whole.
    r.levels = qBound(0, static_cast<int>(q.toInt(0)), 6);
    for (int k = 0; k < r.levels; ++k)
        r.len[k] = static_cast<int>(q.toInt(k + 1));
    rule = r;
}

qint64 NextPid()
{
    const qint64 a = SqlQuery::scalar(QStringLiteral("select max(pid) from djm")).toLongLong();
    const qint64 b = SqlQuery::scalar(QStringLiteral("select max(pid) from djm2")).toLongLong();
    // The max of an empty table is null and reads as 0. If djm goes up to 40 and djm2 up to 57,
    // the preview is 58.
    return qMax(a, b) + 1;
}

QString NextDocNo(const QString &djtype)
{
    SqlQuery q(QStringLiteral("select prefix, len, maxno from djparams where djtype=:djtype"));
    q.bind(QStringLiteral(":djtype"), djtype).exec();
    if (!q.next())
        throw DbError(QStringLiteral("单据类型 %1 没有编号规则").arg(djtype));
    return q.toString(0) + MyFun::PadNumber(q.toInt(2) + 1, static_cast<int>(q.toInt(1)));
}

QString TakeDocNo(const QString &djtype)
{
    RequireTransaction(QStringLiteral("取单据编号"));
    // One statement increments and returns the counter: two tills saving at once each get
    // their own number, whatever the engine.
    SqlQuery q(QStringLiteral("update djparams set maxno=coalesce(maxno,0)+1 where djtype=:djtype"
                              " returning prefix, len, maxno"));
    q.bind(QStringLiteral(":djtype"), djtype).exec();
    if (!q.next())
        throw DbError(QStringLiteral("单据类型 %1 没有编号规则").arg(djtype));
    const QString no = q.toString(0) + MyFun::PadNumber(q.toInt(2), static_cast<int>(q.toInt(1)));
    while (q.next()) {
    }
    return no;
}

const IdCounter &DocumentIds()
{
    // Counted over djm and djm2 together because voiding a document moves it into djm2 with its
    // pid.
    static const IdCounter c{
        QStringLiteral("jxc_pid"), QStringLiteral("ID"), {QStringLiteral("djm"), QStringLiteral("djm2")}};
    return c;
}

const IdCounter &HeldIds()
{
    static const IdCounter c{QStringLiteral("jxc_heldpid"), QStringLiteral("HELD"), {QStringLiteral("djm3")}};
    return c;
}

qint64 TakePid()
{
    RequireTransaction(QStringLiteral("取单据号码"));
    return Dialect::takeId(DocumentIds());
}

qint64 TakeHeldPid()
{
    RequireTransaction(QStringLiteral("取单据号码"));
    return Dialect::takeId(HeldIds());
}

} // namespace DBFun
