#include "ChangeNotice.h"
#include "DBFun.h"
#include "Dialect.h"
#include "DocTypes.h"
#include "MainDM.h"
#include "Sql.h"

#include <QDate>

namespace DBFun {

static const char *kDjmColumns =
    "pid, djtype, djno, djdate, psn_dj, sellerno, mm, hjje, skje, zlje, membercode, score, saleid, tempno";
static const char *kDjdColumns = "pid, xh, spno, sl, price, je, cbje, price1, zkd, opertype, inprice, outsl, pccode";

void RequireTransaction(const QString &operation)
{
    if (!Dialect::inTransaction(TdmMain::db()))
        throw DbError(QStringLiteral("%1 只能在事务中运行").arg(operation));
}

// Gives every goods code that `codes` selects (a query with one column, spno) its stock row
// when it has none yet. A new row starts at 0 in every quantity and amount column.
static void addStockRows(const QString &codes, const QVariantMap &params = {})
{
    QString columns = QStringLiteral("spno, qcsl, qcje");
    QString zeros = QStringLiteral("c.spno, 0, 0");
    for (const DocTypes::StockColumn &c : DocTypes::StockColumns()) {
        columns += QStringLiteral(", ") + c.column;
        zeros += QStringLiteral(", 0");
    }
    // Two tills giving a new goods its first row at the same moment: the later one waits for
    // the earlier and leaves its row as it is.
    SqlQuery::run(QStringLiteral("insert into bala(%1) select %2 from (%3) c where coalesce(c.spno,'')<>''"
                                 " and not exists (select 1 from bala b where b.spno=c.spno) on conflict do nothing")
                      .arg(columns, zeros, codes),
                  params);
}

// The sums of the lines `where` selects (djm aliased m, djd aliased d) per goods, month and type,
// as the rows of balm.
QString MonthSums(const QString &where, const QString &sign, bool postgres)
{
    // A document without a date counts in stock under the empty month, which no range reaches.
    const QString month = QStringLiteral("coalesce(%1,'')").arg(Dialect::monthOf(QStringLiteral("m.djdate"), postgres));
    return QStringLiteral("select d.spno, %1, m.djtype, %2count(*), %2coalesce(sum(d.sl),0), %2coalesce(sum(d.je),0),"
                          " %2coalesce(sum(d.cbje),0) from djm m cross join djd d on m.pid=d.pid"
                          " where d.spno is not null and m.djtype is not null and (%3)"
                          " group by d.spno, %1, m.djtype")
        .arg(month, sign, where);
}

// The document's lines join (or leave) its goods' month rows; a row without lines goes.
static void postMonthSummary(const QVariantMap &byPid, PostDirection direction)
{
    const bool add = direction == PostDirection::Add;
    SqlQuery::run(QStringLiteral("insert into balm(spno, ym, djtype, cnt, sl, je, cbje) %1"
                                 " on conflict (spno, ym, djtype) do update set cnt=balm.cnt+excluded.cnt,"
                                 " sl=balm.sl+excluded.sl, je=balm.je+excluded.je, cbje=balm.cbje+excluded.cbje")
                      .arg(MonthSums(QStringLiteral("m.pid=:pid"), add ? QString() : QStringLiteral("-"),
                                     Dialect::isPostgres())),
                  byPid);
    if (!add)
        SqlQuery::run(QStringLiteral("delete from balm where cnt=0 and spno in (select d.spno from djd d where d.pid=:pid)"),
                      byPid);
}

QString MonthSummaryFill(bool postgres)
{
    // Run before the connection is the shop's, where nothing adapts it to a server.
    QString sql = QStringLiteral("insert into balm(spno, ym, djtype, cnt, sl, je, cbje) ") +
                  MonthSums(QStringLiteral("1=1"), QString(), postgres);
    if (postgres)
        sql.replace(QLatin1String(" cross join "), QLatin1String(" join "));
    return sql;
}

void RebuildMonthSummary(const QDate &from, const QDate &to)
{
    RequireTransaction(QStringLiteral("RebuildMonthSummary"));
    const QString month = Dialect::monthOf(QStringLiteral("m.djdate"));
    if (!from.isValid()) {
        SqlQuery::run(QStringLiteral("delete from balm"));
        SqlQuery::run(MonthSummaryFill(Dialect::isPostgres()));
        return;
    }
    const QVariantMap months{{QStringLiteral(":m1"), from.toString(QStringLiteral("yyyy-MM"))},
                             {QStringLiteral(":m2"), (to.isValid() ? to : from).toString(QStringLiteral("yyyy-MM"))},
                             {QStringLiteral(":sdt"), MyFun::DayStartText(QDate(from.year(), from.month(), 1))}};
    SqlQuery::run(QStringLiteral("delete from balm where ym>=:m1 and ym<=:m2"), months);
    // The months' lines, found from their first day on by the documents' dates.
    SqlQuery::run(QStringLiteral("insert into balm(spno, ym, djtype, cnt, sl, je, cbje) ") +
                      MonthSums(QStringLiteral("m.djdate>=:sdt and %1>=:m1 and %1<=:m2").arg(month), QString(),
                                Dialect::isPostgres()),
                  months);
}

void PostDocument(qint64 pid, PostDirection direction)
{
    RequireTransaction(QStringLiteral("PostDocument"));
    const QVariantMap byPid{{QStringLiteral(":pid"), pid}};
    if (SqlQuery::scalar(QStringLiteral("select count(*) from djd where pid=:pid"), byPid).toLongLong() == 0)
        return; // a document without lines changes nothing

    const QString djtype = SqlQuery::scalar(QStringLiteral("select djtype from djm where pid=:pid"), byPid).toString();
    const QString column = DocTypes::StockColumnOf(djtype);
    if (column.isEmpty())
        throw DbError(QStringLiteral("单据类型“%1”不影响库存，无法记账").arg(djtype));

    // Every goods of the document gets its balance row first.
    addStockRows(QStringLiteral("select distinct d.spno from djd d where d.pid=:pid"), byPid);
    // Then each goods' column moves by the sum of its lines (lines of one goods add up).
    const QString sign = direction == PostDirection::Add ? QStringLiteral("+") : QStringLiteral("-");
    SqlQuery::run(QStringLiteral("update bala set %1=coalesce(%1,0)%2(select coalesce(sum(d.sl),0) from djd d"
                                 " where d.pid=:pid and d.spno=bala.spno)"
                                 " where spno in (select d.spno from djd d where d.pid=:pid)")
                      .arg(column, sign),
                  byPid);
    postMonthSummary(byPid, direction);
}

// Cells as text for a version: numbers in full, an empty cell apart from empty text.
static QString versionCells(const SqlQuery &q, int columns)
{
    QStringList cells;
    for (int i = 0; i < columns; ++i) {
        const QVariant v = q.value(i);
        cells << (v.isNull()                        ? QStringLiteral("\\N")
                  : v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'g', 17)
                                                    : v.toString());
    }
    return cells.join(QChar(0x1f));
}

static QString documentVersion(qint64 pid, bool lock)
{
    SqlQuery head(QStringLiteral("select djtype, djno, djdate, psn_dj, sellerno, mm, hjje from djm where pid=:pid") +
                  (lock ? Dialect::lockForChange() : QString()));
    head.bind(QStringLiteral(":pid"), pid).exec();
    if (!head.next())
        return QString();
    QString version = versionCells(head, 7);
    SqlQuery lines(QStringLiteral("select xh, spno, sl, price, je, inprice from djd where pid=:pid order by xh"));
    lines.bind(QStringLiteral(":pid"), pid).exec();
    while (lines.next())
        version += QChar(0x1e) + versionCells(lines, 6);
    return version;
}

QString DocumentVersion(qint64 pid)
{
    return documentVersion(pid, false);
}

QString LockDocument(qint64 pid)
{
    RequireTransaction(QStringLiteral("LockDocument"));
    return documentVersion(pid, true);
}

// Locks the document's header; refuses when the document is gone or, given the version its
// editor read, when it is no longer that version.
static void lockAsRead(qint64 pid, const QString &version, const QString &missing)
{
    const QString now = LockDocument(pid);
    if (!version.isEmpty() && now != version)
        throw DbError(ChangedElsewhere);
    if (now.isEmpty())
        throw DbError(missing);
}

bool VoidDocument(qint64 pid, QString *error, const QString &version)
{
    try {
        Transaction t;
        const QVariantMap byPid{{QStringLiteral(":pid"), pid}};
        lockAsRead(pid, version, QStringLiteral("单据不存在或已作废"));
        PostDocument(pid, PostDirection::Subtract);
        SqlQuery::run(
            QStringLiteral("insert into djm2(%1) select %1 from djm where pid=:pid").arg(QLatin1String(kDjmColumns)),
            byPid);
        SqlQuery::run(
            QStringLiteral("insert into djd2(%1) select %1 from djd where pid=:pid").arg(QLatin1String(kDjdColumns)),
            byPid);
        SqlQuery::run(QStringLiteral("delete from djd where pid=:pid"), byPid);
        SqlQuery::run(QStringLiteral("delete from djm where pid=:pid"), byPid);
        t.commit();
        ChangeNotice::Send(ChangeNotice::Documents());
        return true;
    } catch (const DbError &e) {
        if (error)
            *error = e.message();
        return false;
    }
}

bool ReverseDocument(qint64 sourcePid, QString *error, qint64 *newPid, const QString &version)
{
    try {
        Transaction t;
        lockAsRead(sourcePid, version, QStringLiteral("要红冲的单据不存在"));
        // The new id and number are drawn under the write lock, with the rows that use them.
        const QString djtype = SqlQuery::scalar(QStringLiteral("select djtype from djm where pid=:src"),
                                                {{QStringLiteral(":src"), sourcePid}})
                                   .toString();
        if (djtype.isEmpty())
            throw DbError(QStringLiteral("要红冲的单据不存在"));
        const qint64 pid = TakePid();
        const QString djno = TakeDocNo(djtype);
        const QVariantMap ids{{QStringLiteral(":src"), sourcePid}, {QStringLiteral(":pid"), pid}};
        QVariantMap head = ids;
        head.insert(QStringLiteral(":djno"), djno);
        head.insert(QStringLiteral(":djdate"), MyFun::DateText(QDate::currentDate()));
        SqlQuery::run(QStringLiteral("insert into djm(%1) select :pid, djtype, :djno, :djdate, psn_dj, sellerno, mm,"
                                     " -coalesce(hjje,0), -coalesce(skje,0), zlje, membercode, score, null, null"
                                     " from djm where pid=:src")
                          .arg(QLatin1String(kDjmColumns)),
                      head);
        SqlQuery::run(
            QStringLiteral("insert into djd(%1) select :pid, xh, spno, -coalesce(sl,0), price, -coalesce(je,0),"
                           " -coalesce(cbje,0), price1, zkd, opertype, inprice, outsl, pccode"
                           " from djd where pid=:src")
                .arg(QLatin1String(kDjdColumns)),
            ids);
        PostDocument(pid, PostDirection::Add);
        t.commit();
        ChangeNotice::Send(ChangeNotice::Documents());
        if (newPid)
            *newPid = pid;
        return true;
    } catch (const DbError &e) {
        if (error)
            *error = e.message();
        return false;
    }
}

double GetStock(const QString &spno)
{
    SqlQuery q(QStringLiteral("select %1 from bala where spno=:spno").arg(DocTypes::StockOnHandSql()));
    q.bind(QStringLiteral(":spno"), spno).exec();
    return q.next() ? q.toDouble(0) : 0.0;
}

double GetGoodsValue(const QString &spno, const QString &column)
{
    static const QStringList numeric = {
        QStringLiteral("inprice"),  QStringLiteral("xsprice"), QStringLiteral("lsprice"),
        QStringLiteral("vipprice"), QStringLiteral("score"),   QStringLiteral("cbsl"),
        QStringLiteral("cbje"),     QStringLiteral("qcsl"),    QStringLiteral("qcje")};
    const QString c = column.toLower();
    if (!numeric.contains(c))
        throw DbError(QStringLiteral("商品没有数值列“%1”").arg(column));
    SqlQuery q(QStringLiteral("select %1 from goods where spno=:spno").arg(c));
    q.bind(QStringLiteral(":spno"), spno).exec();
    return q.next() ? q.toDouble(0) : 0.0;
}

void EnsureBalaRows()
{
    RequireTransaction(QStringLiteral("EnsureBalaRows"));
    addStockRows(QStringLiteral("select distinct spno from balm"));
}

bool DeleteHeldDocument(qint64 pid, int *lines)
{
    const QVariantMap byPid{{QStringLiteral(":pid"), pid}};
    const int removed = SqlQuery::run(QStringLiteral("delete from djd3 where pid=:pid"), byPid);
    if (lines)
        *lines = removed;
    return SqlQuery::run(QStringLiteral("delete from djm3 where pid=:pid"), byPid) == 1;
}

} // namespace DBFun
