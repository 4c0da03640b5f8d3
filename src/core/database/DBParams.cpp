#include "DBFun.h"
#include "Dialect.h"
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

namespace {

// The next id of counter row `name` of djparams, never at or below the ids already in
// `tables` (rows written by older versions or by hand). The row is added when missing.
// The greatest of `first` and the ids stored in `tables`, as an expression of a server's SQL
// or a file's.
QString aboveStoredIds(const QString &first, const QStringList &tables, bool server)
{
    QStringList floors{first};
    for (const QString &t : tables)
        floors << QStringLiteral("(select coalesce(max(pid),0) from %1)").arg(t);
    return Dialect::greatest(floors, server);
}

qint64 takeId(const QString &name, const QStringList &tables)
{
    RequireTransaction(QStringLiteral("取单据号码"));
    const QString sql = QStringLiteral("update djparams set maxno=%1+1 where djtype=:name returning maxno")
                            .arg(aboveStoredIds(QStringLiteral("coalesce(maxno,0)"), tables, false));
    for (int attempt = 0; attempt < 2; ++attempt) {
        SqlQuery q(sql);
        q.bind(QStringLiteral(":name"), name).exec();
        if (q.next()) {
            const qint64 id = q.toInt(0);
            while (q.next()) {
            }
            return id;
        }
        SqlQuery::run(QStringLiteral("insert into djparams(djtype, prefix, len, maxno) values(:name, '', 0, 0)"),
                      {{QStringLiteral(":name"), name}});
    }
    throw DbError(QStringLiteral("无法取得单据号码(%1)").arg(name));
}

// On a server ids come from a sequence: no row stays locked until the commit, so the saves
// of several tills overlap (a rolled-back save leaves a gap in the ids, never in the numbers).
// Ids stored above the sequence (by hand, or a shop moved without its counters) are stepped
// over by taking numbers past them: nextval never gives a number twice, whoever takes one
// meanwhile.
qint64 fromSequence(const QString &sequence, const QStringList &tables)
{
    RequireTransaction(QStringLiteral("取单据号码"));
    SqlQuery q(
        QStringLiteral("select nextval('%1'), %2").arg(sequence, aboveStoredIds(QStringLiteral("0"), tables, true)));
    q.exec();
    if (!q.next())
        throw DbError(QStringLiteral("无法取得单据号码(%1)").arg(sequence));
    const qint64 id = q.toInt(0), floor = q.toInt(1);
    if (id > floor)
        return id;
    return SqlQuery::scalar(
               QStringLiteral("select max(v) from (select nextval('%1') v from generate_series(1, :k)) taken")
                   .arg(sequence),
               {{QStringLiteral(":k"), floor - id + 1}})
        .toLongLong();
}

} // namespace

namespace {

// Ids of one kind: a server's sequence, a file's counter row of djparams, the tables they are
// stored in.
struct IdCounter {
    QString sequence, row;
    QStringList tables;
};

const IdCounter &documentIds()
{
    static const IdCounter c{
        QStringLiteral("jxc_pid"), QStringLiteral("ID"), {QStringLiteral("djm"), QStringLiteral("djm2")}};
    return c;
}

const IdCounter &heldIds()
{
    static const IdCounter c{QStringLiteral("jxc_heldpid"), QStringLiteral("HELD"), {QStringLiteral("djm3")}};
    return c;
}

qint64 take(const IdCounter &c)
{
    return Dialect::isPostgres() ? fromSequence(c.sequence, c.tables) : takeId(c.row, c.tables);
}

} // namespace

qint64 TakePid()
{
    return take(documentIds());
}

qint64 TakeHeldPid()
{
    return take(heldIds());
}

QStringList LevelIdSequences()
{
    QStringList out;
    for (const IdCounter *c : {&documentIds(), &heldIds()})
        out << QStringLiteral("select setval('%1', %2 + 1, false)")
                   .arg(c->sequence, aboveStoredIds(QStringLiteral("0"), c->tables, true));
    return out;
}

} // namespace DBFun
