// Tills of a shop on a server that keep selling while the server is stopped, frozen, restarted
// or its connections ended, and hand every sale over exactly once when it is back. Each test
// runs `jxc-admin sell-test --till` and `till-sync` as separate processes (as tills are) on a
// PostgreSQL cluster of its own. Skipped without a test server (JXC_PG_HOST).

#include "MainDM.h"
#include "RetailSale.h"
#include "TillLink.h"
#include "Sql.h"
#include "TillCache.h"

#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <csignal>
#include <unistd.h>

namespace {

const QString kBin = QStringLiteral("/usr/lib/postgresql/15/bin");

// A sale as a till printed it.
struct Printed {
    QString saleid, djno, tempno; // djno for a sale saved on the server, tempno for one queued
    double hjje = 0;
    QString till;
};

class Cluster {
public:
    Cluster()
    {
        QProcess p;
        p.start(QStringLiteral("bash"), {QStringLiteral(JXC_PG_CLUSTER), QStringLiteral("start")});
        p.waitForFinished(120000);
        dir = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    ~Cluster()
    {
        cont();
        QProcess::execute(QStringLiteral("bash"), {QStringLiteral(JXC_PG_CLUSTER), QStringLiteral("stop"), dir});
    }
    QString location(const QString &db) const
    {
        return QStringLiteral("postgresql://postgres@/%1?host=%2").arg(db, dir);
    }
    int ctl(const QStringList &args) const
    {
        QStringList all{kBin + QStringLiteral("/pg_ctl"), QStringLiteral("-D"), dir + QStringLiteral("/data")};
        all += args;
        if (geteuid() == 0)
            all = QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--")} + all;
        return QProcess::execute(geteuid() == 0 ? QStringLiteral("runuser") : all.takeFirst(), all);
    }
    void stop(bool immediate = false)
    {
        ctl({QStringLiteral("-m"), immediate ? QStringLiteral("immediate") : QStringLiteral("fast"), QStringLiteral("-w"),
             QStringLiteral("stop")});
    }
    void start()
    {
        ctl({QStringLiteral("-l"), dir + QStringLiteral("/server.log"), QStringLiteral("-w"), QStringLiteral("-o"),
             QStringLiteral("-c listen_addresses= -k ") + dir, QStringLiteral("start")});
    }
    // Every process of the server: the postmaster and its children.
    QList<pid_t> processes() const
    {
        QFile f(dir + QStringLiteral("/data/postmaster.pid"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        const pid_t pm = QString::fromUtf8(f.readLine()).trimmed().toInt();
        QList<pid_t> all{pm};
        for (const QString &e : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(e));
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            const QString s = QString::fromUtf8(stat.readAll());
            const QStringList parts = s.mid(s.lastIndexOf(QLatin1Char(')')) + 2).split(QLatin1Char(' '));
            if (parts.size() > 1 && parts[1].toInt() == pm)
                all << e.toInt();
        }
        return all;
    }
    void freeze()
    {
        frozen = processes();
        for (pid_t p : frozen)
            ::kill(p, SIGSTOP);
    }
    void cont()
    {
        for (pid_t p : frozen)
            ::kill(p, SIGCONT);
        frozen.clear();
    }
    // Ends the tills' connections from the server's side.
    void endTillConnections(const QString &db) const
    {
        QProcess::execute(QStringLiteral("psql"),
                          {QStringLiteral("-h"), dir, QStringLiteral("-U"), QStringLiteral("postgres"), db, QStringLiteral("-qAtc"),
                           QStringLiteral("select count(pg_terminate_backend(pid)) from pg_stat_activity"
                                          " where application_name='jxc'")});
    }

    QString dir;
    QList<pid_t> frozen;
};

QStringList sql(const Cluster &c, const QString &db, const QString &statement)
{
    QProcess p;
    p.start(QStringLiteral("psql"), {QStringLiteral("-h"), c.dir, QStringLiteral("-U"), QStringLiteral("postgres"), db,
                                     QStringLiteral("-qAtF|"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                                     QStringLiteral("-c"), statement});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// A jxc-admin run in the test's own home (its jxct.ini and till files).
class Admin : public QProcess {
public:
    explicit Admin(const QString &home)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("JXC_HOME"), home);
        setProcessEnvironment(env);
        setProgram(QStringLiteral(JXC_ADMIN));
    }
    int runToEnd(const QStringList &args, int ms = 120000)
    {
        setArguments(args);
        start();
        waitForFinished(ms);
        return exitStatus() == QProcess::NormalExit ? exitCode() : -1;
    }
};

QList<Printed> parse(const QString &till, const QByteArray &out)
{
    QList<Printed> sales;
    for (const QString &line : QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList f = line.split(QLatin1Char(' '));
        if (f.size() == 5 && f[0] == QLatin1String("saved"))
            sales << Printed{f[4], f[2], QString(), f[3].toDouble(), till};
        else if (f.size() == 4 && f[0] == QLatin1String("queued"))
            sales << Printed{f[1], QString(), f[2], f[3].toDouble(), till};
    }
    return sales;
}

} // namespace

class TestTillOffline : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        if (qEnvironmentVariableIsEmpty("JXC_PG_HOST") && qstrcmp(QTest::currentTestFunction(), "fileShopSellsAsBefore") != 0)
            QSKIP("no PostgreSQL server for the tests (JXC_PG_HOST)");
    }
    void tillsSellThroughServerTrouble();
    void tillStartedWithServerDownSellsFromItsCopy();
    void stalePriceKeptAndRefusedSaleStaysMarked();
    void refreshMovesOnlyChangedRows();
    void fileShopSellsAsBefore();
    void saleHeldOfflineIsRecalledOnline();

private:
    // A new shop on `c` with goods G1..Gn and two members who earn points by amount.
    bool makeShop(Cluster &c, const QString &db, int goods, const QString &home);
    // Hands every till's outbox over; true when every one ends empty.
    bool handOverAll(const QString &home, const QString &location, const QStringList &tills, QString *why);
    // Every printed sale is on the server exactly once and whole, the numbers unique and gap-free,
    // stock and points equal to the documents.
    void checkServer(Cluster &c, const QString &db, const QList<Printed> &printed, int unprinted);
};

bool TestTillOffline::makeShop(Cluster &c, const QString &db, int goods, const QString &home)
{
    Admin a(home);
    if (a.runToEnd({QStringLiteral("init-db"), c.location(db)}) != 0)
        return false;
    sql(c, db,
        QStringLiteral("insert into goods(gid, spno, spname, lsprice, vipprice, xsprice, score)"
                       " select g, 'G'||g, '商品'||g, g, g*0.9, g*0.8, 1 from generate_series(1,%1) g;"
                       " insert into membertype(typeno, typename, zktype, zkd, jftype, jfrate)"
                       " values('TJ', '积分会员', 'VIP', 1, 'JE', 10);"
                       " insert into member(membercode, membername, typeno, hjscore, hjje)"
                       " values('M1', '会员1', 'TJ', 0, 0), ('M2', '会员2', 'TJ', 0, 0);")
            .arg(goods));
    return sql(c, db, QStringLiteral("select count(*) from goods")).value(0).toInt() == goods;
}

bool TestTillOffline::handOverAll(const QString &home, const QString &location, const QStringList &tills, QString *why)
{
    for (const QString &t : tills) {
        Admin a(home);
        const int rc = a.runToEnd({QStringLiteral("till-sync"), location, QStringLiteral("--till"), t}, 400000);
        const QString out = QString::fromUtf8(a.readAllStandardOutput());
        if (rc != 0 || !out.endsWith(QLatin1String("outbox empty\n"))) {
            *why = t + QStringLiteral(": ") + out.right(300) + QString::fromUtf8(a.readAllStandardError());
            return false;
        }
    }
    return true;
}

void TestTillOffline::checkServer(Cluster &c, const QString &db, const QList<Printed> &printed, int unprinted)
{
    QHash<QString, QStringList> stored;
    for (const QString &row : sql(c, db, QStringLiteral("select saleid, djno, coalesce(tempno,''), hjje from djm"
                                                        " where djtype='203'"))) {
        const QStringList f = row.split(QLatin1Char('|'));
        stored[f[0]] = f;
    }
    // Every printed sale once, with the number it printed and its total.
    QSet<QString> seen;
    for (const Printed &p : printed) {
        QVERIFY2(!seen.contains(p.saleid), qPrintable(QStringLiteral("printed twice: ") + p.saleid));
        seen.insert(p.saleid);
        QVERIFY2(stored.contains(p.saleid), qPrintable(p.till + QStringLiteral(" sale not on the server: ") + p.saleid));
        const QStringList &s = stored[p.saleid];
        if (!p.djno.isEmpty())
            QCOMPARE(s[1], p.djno);
        else
            QCOMPARE(s[2], p.tempno);
        QCOMPARE(s[3].toDouble(), p.hjje);
    }
    // Only a till killed part-way may have stored a sale it had not printed yet.
    QVERIFY2(stored.size() >= printed.size() && stored.size() <= printed.size() + unprinted,
             qPrintable(QStringLiteral("%1 stored, %2 printed").arg(stored.size()).arg(printed.size())));
    // One saleid per sale, numbers unique and without a gap.
    QCOMPARE(sql(c, db, QStringLiteral("select count(distinct saleid), count(distinct djno), max(cast(djno as int))"
                                       " from djm where djtype='203'"))
                 .value(0),
             QStringLiteral("%1|%1|%1").arg(stored.size()));
    // Every document whole: lines and payments with it, its total the sum of its lines, what was
    // received less the change the sum of its payments.
    QCOMPARE(sql(c, db, QStringLiteral("select count(*) from djm m where djtype='203' and (not exists(select 1 from djsk"
                                       " where pid=m.pid) or abs(m.hjje - (select coalesce(sum(je),0) from djd"
                                       " where pid=m.pid)) > 0.005 or abs(m.skje - m.zlje - (select sum(skje)"
                                       " from djsk where pid=m.pid)) > 0.005)"))
                 .value(0),
             QStringLiteral("0"));
    // Stock and points equal the documents.
    QCOMPARE(sql(c, db, QStringLiteral("select count(*) from goods g left join bala b on b.spno=g.spno where"
                                       " abs(coalesce(b.lssl,0) - coalesce((select sum(d.sl) from djd d join djm m"
                                       " on m.pid=d.pid where m.djtype='203' and d.spno=g.spno),0)) > 0.0001"))
                 .value(0),
             QStringLiteral("0"));
    QCOMPARE(sql(c, db, QStringLiteral("select count(*) from member x where abs(coalesce(hjscore,0) -"
                                       " coalesce((select sum(score) from djm where membercode=x.membercode),0)) > 0.0001"))
                 .value(0),
             QStringLiteral("0"));
}

void TestTillOffline::tillsSellThroughServerTrouble()
{
    Cluster c;
    QVERIFY(!c.dir.isEmpty());
    QTemporaryDir home;
    const QString db = QStringLiteral("shop");
    QVERIFY(makeShop(c, db, 40, home.path()));
    const QString loc = c.location(db);
    const QStringList tills{QStringLiteral("T01"), QStringLiteral("T02"), QStringLiteral("T03"), QStringLiteral("T04")};
    QList<Admin *> running;
    for (const QString &t : tills) {
        auto *a = new Admin(home.path());
        // A sale every few milliseconds at most: thousands of sales, not tens of thousands, to hand over.
        a->setArguments({QStringLiteral("sell-test"), loc, QStringLiteral("--count"), QStringLiteral("1000000"),
                         QStringLiteral("--till"), t, QStringLiteral("--pace"), QStringLiteral("4")});
        a->start();
        running << a;
    }
    auto pause = [](int ms) { QTest::qWait(ms); };
    pause(1500);
    c.freeze(); // the server's processes stopped where they stand: its kernel still answers
    pause(4000);
    c.cont();
    pause(1500);
    c.endTillConnections(db);
    pause(1500);
    c.stop();
    pause(3000);
    c.start();
    pause(2500);
    c.freeze();
    pause(2000);
    c.cont();
    c.stop(true);
    pause(2000);
    c.start();
    pause(2500);
    // Tills shut down hard at any moment, some of them handing over.
    QList<Printed> printed;
    QStringList stopped;
    for (int i = 0; i < running.size(); ++i) {
        if (running[i]->state() == QProcess::Running && running[i]->processId() > 0)
            ::kill(static_cast<pid_t>(running[i]->processId()), SIGKILL);
        else
            stopped << tills[i] + QStringLiteral(": ") + QString::fromUtf8(running[i]->readAllStandardError()).right(300);
        running[i]->waitForFinished(10000);
        printed += parse(tills[i], running[i]->readAllStandardOutput());
        delete running[i];
    }
    QVERIFY2(stopped.isEmpty(), qPrintable(stopped.join(QLatin1Char('\n'))));
    int queued = 0;
    for (const Printed &p : printed)
        queued += p.djno.isEmpty() ? 1 : 0;
    qInfo("%lld sales printed, %d of them queued while the server was away", static_cast<long long>(printed.size()),
          queued);
    QVERIFY(queued > 0);
    QVERIFY(printed.size() - queued > 0);

    // A till shut down while it hands its outbox over: the next hand-over stores nothing twice.
    {
        Admin a(home.path());
        a.setArguments({QStringLiteral("till-sync"), loc, QStringLiteral("--till"), tills[0]});
        a.start();
        a.waitForReadyRead(10000);
        if (a.state() == QProcess::Running && a.processId() > 0)
            ::kill(static_cast<pid_t>(a.processId()), SIGKILL);
        a.waitForFinished(10000);
    }
    QString why;
    QVERIFY2(handOverAll(home.path(), loc, tills, &why), qPrintable(why));
    checkServer(c, db, printed, static_cast<int>(tills.size()));
}

void TestTillOffline::tillStartedWithServerDownSellsFromItsCopy()
{
    Cluster c;
    QTemporaryDir home;
    const QString db = QStringLiteral("shop");
    QVERIFY(makeShop(c, db, 5, home.path()));
    const QString loc = c.location(db);
    Admin first(home.path());
    QCOMPARE(first.runToEnd({QStringLiteral("sell-test"), loc, QStringLiteral("--count"), QStringLiteral("2"),
                             QStringLiteral("--till"), QStringLiteral("T07")}),
             0);
    QList<Printed> printed = parse(QStringLiteral("T07"), first.readAllStandardOutput());
    QVERIFY(QFile::exists(home.path() + QStringLiteral("/till-T07.db")));
    c.stop();
    Admin offline(home.path());
    QElapsedTimer t;
    t.start();
    QCOMPARE(offline.runToEnd({QStringLiteral("sell-test"), loc, QStringLiteral("--count"), QStringLiteral("3"),
                               QStringLiteral("--till"), QStringLiteral("T07")}),
             0);
    const QList<Printed> queued = parse(QStringLiteral("T07"), offline.readAllStandardOutput());
    QCOMPARE(queued.size(), 3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(queued[i].tempno, QStringLiteral("T07-离线-%1").arg(i + 1, 6, 10, QLatin1Char('0')));
    // With nothing to hand over to, it says what waits and fails.
    Admin nothing(home.path());
    QCOMPARE(nothing.runToEnd({QStringLiteral("till-sync"), loc, QStringLiteral("--till"), QStringLiteral("T07")}), 1);
    c.start();
    Admin sync(home.path());
    QCOMPARE(sync.runToEnd({QStringLiteral("till-sync"), loc, QStringLiteral("--till"), QStringLiteral("T07")}), 0);
    const QStringList lines = QString::fromUtf8(sync.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 4);
    // Handed over in the order they were made, numbered after the sales before them.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(lines[i], QStringLiteral("handed %1 %2").arg(queued[i].saleid).arg(3 + i, 6, 10, QLatin1Char('0')));
    QCOMPARE(lines[3], QStringLiteral("outbox empty"));
    printed += queued;
    checkServer(c, db, printed, 0);
}

void TestTillOffline::stalePriceKeptAndRefusedSaleStaysMarked()
{
    Cluster c;
    QTemporaryDir home;
    const QString db = QStringLiteral("shop");
    QVERIFY(makeShop(c, db, 4, home.path()));
    const QString loc = c.location(db);
    Admin fill(home.path());
    QCOMPARE(fill.runToEnd({QStringLiteral("sell-test"), loc, QStringLiteral("--count"), QStringLiteral("1"),
                            QStringLiteral("--till"), QStringLiteral("T01")}),
             0);
    // The price changes on the server while the till cannot see it.
    sql(c, db, QStringLiteral("update goods set lsprice=50, vipprice=50 where spno='G1'"));
    c.stop();
    Admin offline(home.path());
    QCOMPARE(offline.runToEnd({QStringLiteral("sell-test"), loc, QStringLiteral("--count"), QStringLiteral("20"),
                               QStringLiteral("--till"), QStringLiteral("T01"), QStringLiteral("--seed"),
                               QStringLiteral("7")}),
             0);
    const QList<Printed> queued = parse(QStringLiteral("T01"), offline.readAllStandardOutput());
    QCOMPARE(queued.size(), 20);
    c.start();
    // Meanwhile G4 was deleted on the server: the sales that sold it are refused, the rest go.
    sql(c, db, QStringLiteral("delete from goods where spno='G4'"));
    Admin sync(home.path());
    QCOMPARE(sync.runToEnd({QStringLiteral("till-sync"), loc, QStringLiteral("--till"), QStringLiteral("T01")}), 1);
    const QString out = QString::fromUtf8(sync.readAllStandardOutput());
    const int refused = static_cast<int>(out.count(QStringLiteral("商品G4已不存在")));
    const int handed = static_cast<int>(out.count(QStringLiteral("handed ")));
    QVERIFY2(refused > 0 && handed > 0, qPrintable(out));
    QCOMPARE(refused + handed, 20);
    // The handed sales kept the till's price of G1 (1.00, list price and member price alike).
    QCOMPARE(sql(c, db, QStringLiteral("select count(*) from djd d join djm m on m.pid=d.pid where m.tempno is not null"
                                       " and d.spno='G1' and d.price1 <> 1 and d.price1 <> 0.9"))
                 .value(0),
             QStringLiteral("0"));
    QVERIFY(sql(c, db, QStringLiteral("select count(*) from djd d join djm m on m.pid=d.pid where m.tempno is not null"
                                      " and d.spno='G1'"))
                .value(0)
                .toInt() > 0);
    // A second hand-over leaves the refused ones where they are, marked, and stores nothing twice.
    Admin again(home.path());
    QCOMPARE(again.runToEnd({QStringLiteral("till-sync"), loc, QStringLiteral("--till"), QStringLiteral("T01")}), 1);
    QCOMPARE(QString::fromUtf8(again.readAllStandardOutput()).count(QStringLiteral("refused ")), refused);
    QCOMPARE(sql(c, db, QStringLiteral("select count(*) from djm where tempno is not null")).value(0).toInt(), handed);
}

void TestTillOffline::refreshMovesOnlyChangedRows()
{
    Cluster c;
    QTemporaryDir home;
    QVERIFY(makeShop(c, QStringLiteral("shop"), 50, home.path()));
    const QByteArray oldHome = qgetenv("JXC_HOME");
    qputenv("JXC_HOME", QFile::encodeName(home.path()));
    const QString srv = QStringLiteral("server"), cache = QStringLiteral("cache");
    QVERIFY(TdmMain::Open(c.location(QStringLiteral("shop")), srv).isEmpty());
    QVERIFY(TillCache::Open(QStringLiteral("T05"), cache).isEmpty());
    QVERIFY(TillCache::PrepareServer(srv).isEmpty());
    auto goodsInCopy = [&](const QString &where) {
        TdmMain::UseConnection own(cache);
        return SqlQuery::scalar(QStringLiteral("select count(*) from goods where ") + where).toInt();
    };

    const TillCache::Refreshed first = TillCache::Refresh(srv, cache);
    QVERIFY(first.whole);
    QCOMPARE(goodsInCopy(QStringLiteral("1=1")), 50);
    const TillCache::Refreshed level = TillCache::Refresh(srv, cache);
    QCOMPARE(level.written + level.removed, 0);
    QVERIFY(!level.whole);

    // A price, a new goods, a deleted one and a member's points; costing rewrites every goods'
    // cost columns, which a till does not sell with.
    sql(c, QStringLiteral("shop"),
        QStringLiteral("update goods set lsprice=99 where spno='G3'; delete from goods where spno='G4';"
                       " insert into goods(gid, spno, spname, lsprice) values(51, 'G51', '新到商品', 5);"
                       " update goods set cbsl=5, cbje=10; update member set hjscore=7 where membercode='M1'"));
    const TillCache::Refreshed r = TillCache::Refresh(srv, cache);
    QCOMPARE(r.written, 3);
    QCOMPARE(r.removed, 1);
    QCOMPARE(goodsInCopy(QStringLiteral("spno='G3' and lsprice=99")), 1);
    QCOMPARE(goodsInCopy(QStringLiteral("spno in ('G4')")), 0);
    // The copy's goods search finds the new goods.
    {
        TdmMain::UseConnection own(cache);
        QCOMPARE(SqlQuery::scalar(QStringLiteral("select count(*) from goods_fts where goods_fts match '新到商'")).toInt(), 1);
    }
    // A table emptied whole on the server (a restore) is compared whole.
    sql(c, QStringLiteral("shop"), QStringLiteral("truncate table member"));
    QCOMPARE(TillCache::Refresh(srv, cache).removed, 2);

    for (const QString &name : {srv, cache})
        TdmMain::Close(name);
    qputenv("JXC_HOME", oldHome);
}

// A shop in a file has no server to be away from: --till changes nothing, no till file is made.
void TestTillOffline::fileShopSellsAsBefore()
{
    QTemporaryDir home;
    const QString file = home.path() + QStringLiteral("/shop.db");
    Admin init(home.path());
    QCOMPARE(init.runToEnd({QStringLiteral("init-db"), file}), 0);
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("seed"));
        d.setDatabaseName(file);
        QVERIFY(d.open());
        QVERIFY(QSqlQuery(d).exec(QStringLiteral("insert into goods(spno, spname, lsprice) values('G1', '商品1', 2)")));
        d.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("seed"));
    Admin sell(home.path());
    QCOMPARE(sell.runToEnd({QStringLiteral("sell-test"), file, QStringLiteral("--count"), QStringLiteral("3"),
                            QStringLiteral("--till"), QStringLiteral("T01")}),
             0);
    const QStringList lines = QString::fromUtf8(sell.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    for (const QString &l : lines)
        QVERIFY2(QRegularExpression(QStringLiteral("^saved \\d+ \\d+ -?\\d+\\.\\d\\d$")).match(l).hasMatch(), qPrintable(l));
    QVERIFY(!QFile::exists(home.path() + QStringLiteral("/till-T01.db")));
    Admin sync(home.path());
    QCOMPARE(sync.runToEnd({QStringLiteral("till-sync"), file, QStringLiteral("--till"), QStringLiteral("T01")}), 2);
}

// A sale held while the server was away is on the server's held list once it is back, and the
// drawer's log of that time on the server's.
void TestTillOffline::saleHeldOfflineIsRecalledOnline()
{
    Cluster c;
    QTemporaryDir home;
    QVERIFY(makeShop(c, QStringLiteral("shop"), 3, home.path()));
    const QByteArray oldHome = qgetenv("JXC_HOME");
    qputenv("JXC_HOME", QFile::encodeName(home.path()));
    {
        TdmMain dm(c.location(QStringLiteral("shop")));
        QVERIFY(dm.ConnectDatabase());
        QVERIFY(TillLink::Start(QStringLiteral("T08"), true).isEmpty());
        QVERIFY(TillLink::SetOffline(true));
        const Session who{QStringLiteral("001"), QStringLiteral("admin")};
        RetailSale sale;
        sale.NewDocument(who);
        sale.AddLine(QStringLiteral("G2"));
        sale.AddLine(QStringLiteral("G3"));
        QVERIFY(sale.HoldSale(who).ok());
        QCOMPARE(sql(c, QStringLiteral("shop"), QStringLiteral("select count(*) from djm3")).value(0), QStringLiteral("0"));
        // The drawer opened meanwhile (its log in the till's file).
        SqlQuery::run(QStringLiteral("insert into drawerlog(opendate, operno, opername, reason, djno)"
                                     " values('2026-12-13 10:00:00', '001', 'admin', '钱箱键', null)"));
        QVERIFY(TillLink::SetOffline(false));
        const QStringList held = sql(c, QStringLiteral("shop"), QStringLiteral("select pid from djm3"));
        QCOMPARE(held.size(), 1);
        QCOMPARE(sql(c, QStringLiteral("shop"), QStringLiteral("select count(*) from drawerlog where reason='钱箱键'"))
                     .value(0),
                 QStringLiteral("1"));
        QVERIFY(sale.RecallSale(held[0].toLongLong()).ok());
        QCOMPARE(sale.lines().size(), 2);
        QCOMPARE(sale.lines()[1].spno, QStringLiteral("G3"));
        {
            TdmMain::UseConnection cache(TillLink::cacheConnection());
            QCOMPARE(SqlQuery::scalar(QStringLiteral("select count(*) from djm3")).toInt(), 0);
            QCOMPARE(SqlQuery::scalar(QStringLiteral("select count(*) from drawerlog")).toInt(), 0);
        }
        TillLink::Stop();
    }
    qputenv("JXC_HOME", oldHome);
}

QTEST_GUILESS_MAIN(TestTillOffline)
#include "tst_TillOffline.moc"
