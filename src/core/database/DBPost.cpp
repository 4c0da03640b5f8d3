#include "DBFun.h"
#include "Sql.h"

#include <QDate>
#include <QHash>

namespace DBFun {

static const char *kDjmColumns = "pid, djtype, djno, djdate, psn_dj, sellerno, mm, hjje, skje, zlje, membercode, score";
static const char *kDjdColumns = "pid, xh, spno, sl, price, je, cbje, price1, zkd, opertype, inprice, outsl, pccode";

QString StockColumn(const QString &djtype)
{
    static const QHash<QString, QString> columns = {
        {QStringLiteral("101"), QStringLiteral("grsl")}, {QStringLiteral("102"), QStringLiteral("fgsl")},
        {QStringLiteral("201"), QStringLiteral("xssl")}, {QStringLiteral("202"), QStringLiteral("fxsl")},
        {QStringLiteral("203"), QStringLiteral("lssl")}, {QStringLiteral("302"), QStringLiteral("pdsl")},
    };
    return columns.value(djtype.trimmed());
}

void PostDocument(qint64 pid, PostDirection direction)
{
    const QVariantMap byPid{{QStringLiteral(":pid"), pid}};
    if (SqlQuery::scalar(QStringLiteral("select count(*) from djd where pid=:pid"), byPid).toLongLong() == 0)
        return; // a document without lines changes nothing

    const QString djtype = SqlQuery::scalar(QStringLiteral("select djtype from djm where pid=:pid"), byPid).toString();
    const QString column = StockColumn(djtype);
    if (column.isEmpty())
        throw DbError(QStringLiteral("单据类型“%1”不影响库存，无法记账").arg(djtype));

    // Every goods of the document gets its balance row first.
    SqlQuery::run(QStringLiteral("insert into bala(spno) select distinct d.spno from djd d where d.pid=:pid and coalesce(d.spno,'')<>''"
                                 " and not exists (select 1 from bala b where b.spno=d.spno)"),
                  byPid);
    // Then each goods' column moves by the sum of its lines (lines of one goods add up).
    const QString sign = direction == PostDirection::Add ? QStringLiteral("+") : QStringLiteral("-");
    SqlQuery::run(QStringLiteral("update bala set %1=coalesce(%1,0)%2(select coalesce(sum(d.sl),0) from djd d"
                                 " where d.pid=:pid and d.spno=bala.spno)"
                                 " where spno in (select d.spno from djd d where d.pid=:pid)")
                      .arg(column, sign),
                  byPid);
}

bool VoidDocument(qint64 pid, QString *error)
{
    try {
        Transaction t;
        const QVariantMap byPid{{QStringLiteral(":pid"), pid}};
        if (SqlQuery::scalar(QStringLiteral("select count(*) from djm where pid=:pid"), byPid).toLongLong() == 0)
            throw DbError(QStringLiteral("单据不存在或已作废"));
        PostDocument(pid, PostDirection::Subtract);
        SqlQuery::run(QStringLiteral("insert into djm2(%1) select %1 from djm where pid=:pid").arg(QLatin1String(kDjmColumns)),
                      byPid);
        SqlQuery::run(QStringLiteral("insert into djd2(%1) select %1 from djd where pid=:pid").arg(QLatin1String(kDjdColumns)),
                      byPid);
        SqlQuery::run(QStringLiteral("delete from djd where pid=:pid"), byPid);
        SqlQuery::run(QStringLiteral("delete from djm where pid=:pid"), byPid);
        t.commit();
        return true;
    } catch (const DbError &e) {
        if (error)
            *error = e.message();
        return false;
    }
}

bool ReverseDocument(qint64 sourcePid, qint64 newPid, const QString &newDjNo, const QString &djtype, QString *error)
{
    try {
        Transaction t;
        const QVariantMap ids{{QStringLiteral(":src"), sourcePid}, {QStringLiteral(":pid"), newPid}};
        QVariantMap head = ids;
        head.insert(QStringLiteral(":djno"), newDjNo);
        head.insert(QStringLiteral(":djdate"), MyFun::DateText(QDate::currentDate()));
        const int made = SqlQuery::run(
            QStringLiteral("insert into djm(%1) select :pid, djtype, :djno, :djdate, psn_dj, sellerno, mm,"
                           " -coalesce(hjje,0), -coalesce(skje,0), zlje, membercode, score from djm where pid=:src")
                .arg(QLatin1String(kDjmColumns)),
            head);
        if (made != 1)
            throw DbError(QStringLiteral("要红冲的单据不存在"));
        SqlQuery::run(QStringLiteral("insert into djd(%1) select :pid, xh, spno, -coalesce(sl,0), price, -coalesce(je,0),"
                                     " -coalesce(cbje,0), price1, zkd, opertype, inprice, outsl, pccode"
                                     " from djd where pid=:src")
                          .arg(QLatin1String(kDjdColumns)),
                      ids);
        WriteBackDocNo(djtype, newDjNo);
        PostDocument(newPid, PostDirection::Add);
        t.commit();
        return true;
    } catch (const DbError &e) {
        if (error)
            *error = e.message();
        return false;
    }
}

double GetStock(const QString &spno)
{
    SqlQuery q(QStringLiteral("select coalesce(qcsl,0)+coalesce(grsl,0)+coalesce(fgsl,0)+coalesce(pdsl,0)"
                              "-coalesce(xssl,0)-coalesce(fxsl,0)-coalesce(lssl,0) from bala where spno=:spno"));
    q.bind(QStringLiteral(":spno"), spno).exec();
    return q.next() ? q.toDouble(0) : 0.0;
}

double GetGoodsValue(const QString &spno, const QString &column)
{
    static const QStringList numeric = {QStringLiteral("inprice"), QStringLiteral("xsprice"), QStringLiteral("lsprice"),
                                        QStringLiteral("vipprice"), QStringLiteral("score"), QStringLiteral("cbsl"),
                                        QStringLiteral("cbje"), QStringLiteral("qcsl"), QStringLiteral("qcje")};
    const QString c = column.toLower();
    if (!numeric.contains(c))
        throw DbError(QStringLiteral("商品没有数值列“%1”").arg(column));
    SqlQuery q(QStringLiteral("select %1 from goods where spno=:spno").arg(c));
    q.bind(QStringLiteral(":spno"), spno).exec();
    return q.next() ? q.toDouble(0) : 0.0;
}

void EnsureBalaRows()
{
    SqlQuery::run(QStringLiteral("insert into bala(spno) select distinct d.spno from djm m cross join djd d on m.pid=d.pid"
                                 " where coalesce(d.spno,'')<>'' and not exists (select 1 from bala b where b.spno=d.spno)"));
}

void DeleteHeldDocument(qint64 pid)
{
    const QVariantMap byPid{{QStringLiteral(":pid"), pid}};
    SqlQuery::run(QStringLiteral("delete from djd3 where pid=:pid"), byPid);
    SqlQuery::run(QStringLiteral("delete from djm3 where pid=:pid"), byPid);
}

} // namespace DBFun
