#include "DBFun.h"
#include "Sql.h"

namespace DBFun {

QString GetParam(const QString &pcode)
{
    SqlQuery q(QStringLiteral("select pvalue from params where pcode=:pcode"));
    q.bind(QStringLiteral(":pcode"), pcode).exec();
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
    r.levels = qBound(0, static_cast<int>(q.toInt(0)), 6);
    for (int k = 0; k < r.levels; ++k)
        r.len[k] = static_cast<int>(q.toInt(k + 1));
    rule = r;
}

qint64 NextPid()
{
    const qint64 a = SqlQuery::scalar(QStringLiteral("select max(pid) from djm")).toLongLong();
    const qint64 b = SqlQuery::scalar(QStringLiteral("select max(pid) from djm2")).toLongLong();
    return qMax(a, b) + 1;
}

qint64 NextHeldPid()
{
    return SqlQuery::scalar(QStringLiteral("select max(pid) from djm3")).toLongLong() + 1;
}

QString NextDocNo(const QString &djtype)
{
    SqlQuery q(QStringLiteral("select prefix, len, maxno from djparams where djtype=:djtype"));
    q.bind(QStringLiteral(":djtype"), djtype).exec();
    if (!q.next())
        throw DbError(QStringLiteral("单据类型 %1 没有编号规则").arg(djtype));
    return q.toString(0) + MyFun::PadNumber(q.toInt(2) + 1, static_cast<int>(q.toInt(1)));
}

void WriteBackDocNo(const QString &djtype, const QString &djno)
{
    SqlQuery p(QStringLiteral("select prefix from djparams where djtype=:djtype"));
    p.bind(QStringLiteral(":djtype"), djtype).exec();
    if (!p.next())
        throw DbError(QStringLiteral("单据类型 %1 没有编号规则").arg(djtype));
    const QString prefix = p.toString(0);
    QString digits = djno;
    if (!prefix.isEmpty() && djno.startsWith(prefix))
        digits = djno.mid(prefix.size());
    bool ok = false;
    const qint64 n = digits.trimmed().toLongLong(&ok);
    if (!ok || digits.trimmed().isEmpty())
        throw DbError(QStringLiteral("单据编号“%1”不含顺序号").arg(djno));
    SqlQuery::run(QStringLiteral("update djparams set maxno=:maxno where djtype=:djtype"),
                  {{QStringLiteral(":maxno"), n}, {QStringLiteral(":djtype"), djtype}});
}

} // namespace DBFun
