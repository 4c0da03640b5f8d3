#include "TillLink.h"

#include "ChangeNotice.h"
#include "DBFun.h"
#include "Deadline.h"
#include "Dialect.h"
#include "MainDM.h"
#include "RetailSale.h"
#include "Sql.h"
#include "TillCache.h"

namespace TillLink {

namespace {

bool s_enabled = false;
bool s_offline = false;
QString s_tillId;

// A refresh moves whole tables at times: it may take longer than one statement of a sale.
constexpr int kRefreshLimitMs = 15000;
// Sales handed over leave the till's file this many at a time.
constexpr qsizetype kRemoveBatch = 100;

bool serverAway(const QString &connection, const QString &code)
{
    if (code == QLatin1String("deadline"))
        return true;
    const QSqlDatabase d = QSqlDatabase::database(connection, false);
    return !d.isValid() || !d.isOpen() || Dialect::connectionLost(d);
}


} // namespace

QString cacheConnection()
{
    return QStringLiteral("till-cache");
}

QString Start(const QString &tillId, bool serverUp)
{
    Stop();
    const QString why = TillCache::Open(tillId, cacheConnection());
    if (!why.isEmpty())
        return why;
    s_enabled = true;
    s_tillId = tillId;
    if (serverUp) {
        try {
            TillCache::PrepareServer(TdmMain::connectionName);
            Deadline::ScopedLimit longer(kRefreshLimitMs);
            TillCache::Refresh(TdmMain::connectionName, cacheConnection());
        } catch (const DbError &) {
            // Sold from the copy as it is; the background refresh tries again.
        }
    }
    SetOffline(!serverUp);
    return QString();
}

void Stop()
{
    if (s_offline)
        TdmMain::setCurrent(TdmMain::connectionName);
    s_enabled = false;
    s_offline = false;
    TdmMain::Close(cacheConnection());
}

bool enabled()
{
    return s_enabled;
}

QString tillId()
{
    return s_tillId;
}

bool offline()
{
    return s_enabled && s_offline;
}

namespace {

// Sales held while the server was away go to the server's held list once it is back, so any
// till can recall them; each by its sale id (held twice after a lost answer stays one). The
// drawer's log of the time offline joins the server's.
void moveHeldSales()
{
    struct Held {
        QVariantList head;
        QList<QVariantList> lines;
    };
    const QString headCols = QStringLiteral("djdate, djtype, psn_dj, hjje, membercode, saleid");
    const QString lineCols = QStringLiteral("xh, spno, sl, price1, zkd, price, je, opertype");
    QList<Held> held;
    QList<qint64> pids;
    {
        TdmMain::UseConnection cache(cacheConnection());
        SqlQuery h(QStringLiteral("select pid, %1 from djm3 order by pid").arg(headCols));
        for (h.exec(); h.next();) {
            Held x;
            for (int i = 1; i <= 6; ++i)
                x.head << h.value(i);
            SqlQuery l(QStringLiteral("select %1 from djd3 where pid=:pid order by xh").arg(lineCols));
            for (l.bind(QStringLiteral(":pid"), h.toInt(0)).exec(); l.next();) {
                QVariantList line;
                for (int i = 0; i < 8; ++i)
                    line << l.value(i);
                x.lines << line;
            }
            held << x;
            pids << h.toInt(0);
        }
    }
    // The drawer's openings logged meanwhile go with them.
    QList<QVariantList> drawer;
    QList<qint64> drawerPids;
    {
        TdmMain::UseConnection cache(cacheConnection());
        SqlQuery d(QStringLiteral("select pid, opendate, operno, opername, reason, djno from drawerlog order by pid"));
        for (d.exec(); d.next();) {
            drawerPids << d.toInt(0);
            drawer << QVariantList{d.value(1), d.value(2), d.value(3), d.value(4), d.value(5)};
        }
    }
    if (held.isEmpty() && drawer.isEmpty())
        return;
    {
        Transaction t;
        SqlQuery opened(QStringLiteral("insert into drawerlog(opendate, operno, opername, reason, djno)"
                                       " values(:a, :b, :c, :d, :e)"));
        for (const QVariantList &r : std::as_const(drawer)) {
            int i = 0;
            for (const char *mark : {":a", ":b", ":c", ":d", ":e"})
                opened.bind(QLatin1String(mark), r[i++]);
            opened.exec();
        }
        for (const Held &x : std::as_const(held)) {
            const QVariantMap bySaleId{{QStringLiteral(":saleid"), x.head[5]}};
            SqlQuery::run(QStringLiteral("delete from djd3 where pid in (select pid from djm3 where saleid=:saleid)"),
                          bySaleId);
            SqlQuery::run(QStringLiteral("delete from djm3 where saleid=:saleid"), bySaleId);
            const qint64 pid = DBFun::TakeHeldPid();
            SqlQuery::run(QStringLiteral("insert into djm3(pid, %1) values(:pid, :a, :b, :c, :d, :e, :f)").arg(headCols),
                          {{QStringLiteral(":pid"), pid},
                           {QStringLiteral(":a"), x.head[0]},
                           {QStringLiteral(":b"), x.head[1]},
                           {QStringLiteral(":c"), x.head[2]},
                           {QStringLiteral(":d"), x.head[3]},
                           {QStringLiteral(":e"), x.head[4]},
                           {QStringLiteral(":f"), x.head[5]}});
            SqlQuery line(QStringLiteral("insert into djd3(pid, %1) values(:pid, :a, :b, :c, :d, :e, :f, :g, :h)")
                              .arg(lineCols));
            for (const QVariantList &l : x.lines) {
                line.bind(QStringLiteral(":pid"), pid);
                int i = 0;
                for (const char *mark : {":a", ":b", ":c", ":d", ":e", ":f", ":g", ":h"})
                    line.bind(QLatin1String(mark), l[i++]);
                line.exec();
            }
        }
        t.commit();
    }
    TdmMain::UseConnection cache(cacheConnection());
    Transaction t;
    for (qint64 pid : std::as_const(pids)) {
        const QVariantMap byPid{{QStringLiteral(":pid"), pid}};
        SqlQuery::run(QStringLiteral("delete from djd3 where pid=:pid"), byPid);
        SqlQuery::run(QStringLiteral("delete from djm3 where pid=:pid"), byPid);
    }
    for (qint64 pid : std::as_const(drawerPids))
        SqlQuery::run(QStringLiteral("delete from drawerlog where pid=:pid"), {{QStringLiteral(":pid"), pid}});
    t.commit();
}

} // namespace

bool SetOffline(bool off)
{
    if (!s_enabled)
        return false;
    if (off) {
        s_offline = true;
        TdmMain::setCurrent(cacheConnection());
        return true;
    }
    const QSqlDatabase d = QSqlDatabase::database(TdmMain::connectionName, false);
    if (!d.isValid() || !d.isOpen() || Dialect::connectionLost(d)) {
        if (!TdmMain::instance() || !TdmMain::instance()->ConnectDatabase())
            return false;
    }
    TdmMain::setCurrent(TdmMain::connectionName);
    try {
        moveHeldSales();
    } catch (const DbError &) {
        // The server went away again: still offline, the held sales stay where they are.
        TdmMain::setCurrent(cacheConnection());
        return false;
    }
    s_offline = false;
    return true;
}

bool ServerAway(const QString &errorCode)
{
    return serverAway(TdmMain::connectionName, errorCode);
}

int Waiting()
{
    if (!s_enabled)
        return 0;
    TdmMain::UseConnection own(cacheConnection());
    return TillCache::Waiting();
}

int Refused()
{
    if (!s_enabled)
        return 0;
    TdmMain::UseConnection own(cacheConnection());
    return TillCache::Refused();
}

QDateTime CopyTime()
{
    return s_enabled ? TillCache::RefreshedAt(cacheConnection()) : QDateTime();
}

QString QueuedText()
{
    return QStringLiteral("服务器连接中断，单据已暂存本机(%1 单待上传)").arg(Waiting());
}

namespace {

// Sales leave the till's file with their outbox rows (the server has them, or they are dropped),
// in one transaction.
void removeLocal(const QList<TillCache::OutboxRow> &rows)
{
    if (rows.isEmpty())
        return;
    Transaction t;
    SqlQuery box(QStringLiteral("delete from outbox where seq=:seq"));
    SqlQuery pays(QStringLiteral("delete from djsk where pid=:pid"));
    SqlQuery lines(QStringLiteral("delete from djd where pid=:pid"));
    SqlQuery head(QStringLiteral("delete from djm where pid=:pid"));
    for (const TillCache::OutboxRow &r : rows) {
        box.bind(QStringLiteral(":seq"), r.seq).exec();
        for (SqlQuery *q : {&pays, &lines, &head})
            q->bind(QStringLiteral(":pid"), r.pid).exec();
    }
    t.commit();
}

void removeLocal(qint64 seq, qint64 pid)
{
    TillCache::OutboxRow r;
    r.seq = seq;
    r.pid = pid;
    removeLocal(QList<TillCache::OutboxRow>{r});
}

void markRefused(qint64 seq, const QString &why)
{
    SqlQuery::run(QStringLiteral("update outbox set reason=:why where seq=:seq"),
                  {{QStringLiteral(":why"), why.isEmpty() ? QStringLiteral("服务器拒绝") : why},
                   {QStringLiteral(":seq"), seq}});
}

} // namespace

HandOverResult HandOver(const QString &serverConnection, const QString &cacheConnection,
                        const std::function<void(const QString &, const QString &)> &handed)
{
    HandOverResult result;
    QList<TillCache::OutboxRow> rows;
    {
        TdmMain::UseConnection own(cacheConnection);
        for (const TillCache::OutboxRow &r : TillCache::Outbox())
            if (r.reason.isEmpty())
                rows << r;
    }
    // Sales the server has leave the till's file a batch at a time: one sync of the file for many
    // sales. One the server has that is still in the outbox after a crash is found by its sale
    // id at the next hand-over and stored nothing twice.
    QList<TillCache::OutboxRow> done;
    auto flush = [&] {
        TdmMain::UseConnection own(cacheConnection);
        removeLocal(done);
        done.clear();
    };
    // The shop's lists show the sales the server has now.
    auto finish = [&] {
        flush();
        if (result.handed > 0)
            ChangeNotice::Send(ChangeNotice::Sales());
        return result;
    };
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const TillCache::OutboxRow &row = rows[i];
        SavedSale out;
        CheckResult r = CheckResult::Done();
        try {
            TdmMain::UseConnection server(serverConnection);
            r = RetailSale::HandOverSale(cacheConnection, row.pid, row.tempno, out);
        } catch (const DbError &e) {
            result.why = e.message();
            if (serverAway(serverConnection, e.code()) || Dialect::mayRetry(e.code()) ||
                !Dialect::refusedByServer(e.code())) {
                // Tried again at the next hand-over, before any sale behind it: the server away, a
                // lock wait, or a write that broke off without the server's answer.
                result.serverAway = serverAway(serverConnection, e.code());
                result.waiting = static_cast<int>(rows.size() - i);
                return finish();
            }
            r = CheckResult::Refuse(e.message(), MsgKind::Refuse);
        }
        if (r.ok()) {
            done << row;
            ++result.handed;
            if (handed)
                handed(row.saleid, out.djno);
            if (done.size() >= kRemoveBatch)
                flush();
        } else {
            flush();
            TdmMain::UseConnection own(cacheConnection);
            markRefused(row.seq, r.message);
            ++result.refused;
            result.why = r.message;
        }
    }
    return finish();
}

void Retry(qint64 seq)
{
    TdmMain::UseConnection own(cacheConnection());
    SqlQuery::run(QStringLiteral("update outbox set reason=null where seq=:seq"), {{QStringLiteral(":seq"), seq}});
}

void Drop(qint64 seq)
{
    TdmMain::UseConnection own(cacheConnection());
    const QVariant pid =
        SqlQuery::scalar(QStringLiteral("select pid from outbox where seq=:seq"), {{QStringLiteral(":seq"), seq}});
    if (pid.isValid())
        removeLocal(seq, pid.toLongLong());
}

} // namespace TillLink
