/*
 * Times the till's work on a shop, each figure against hand-written SQL doing comparable work, and
 * prints one row per figure through PrintResult. RunTillBenches draws random bar codes once and
 * reuses one RetailSale through scanning, saving, holding and recalling, so each phase starts from
 * what the last one left. RunEngineBenches points the data module at the server copy and then at
 * the file, timing scans and saves with timeTill and parallel selling with fourTills. It then runs
 * offlineTill on the server copy, which sets its own home directory and starts the till link, and
 * finally drops the copy and reconnects to the file.
 */
#include "TillBench.h"

#include "Checkout.h"
#include "Deadline.h"
#include "MainDM.h"
#include "RetailLists.h"
#include "RetailSale.h"
#include "ServerShop.h"
#include "Sql.h"
#include "TillCache.h"
#include "TillLink.h"
#include "Timer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// The session every sale here is opened, held and saved under.
const Session kSession{QStringLiteral("001"), QStringLiteral("admin")};

// Takes the samples by value, so sorting leaves the caller's vector in recording order; an empty
// vector gives 0.
double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    // The index is p times the count, truncated and capped at the last element: 20 samples at 0.99
    // give 19.8, so index 19, the largest; at 0.5 they give index 10, the upper of the two middle
    // values.
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

// Measures one call in nanoseconds and turns them into milliseconds, so calls well under a
// millisecond keep their precision.
template <typename F>
double timeMs(F f)
{
    QElapsedTimer t;
    t.start();
    f();
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

// A failed statement is only printed, never thrown, so the plain side still yields a timing, one
// that is shorter than the work it stands for.
void plainExec(QSqlQuery &q, const QString &sql)
{
    if (!q.exec(sql))
        std::printf("  FAILED: %s\n", qPrintable(sql));
}

// Reads every column of every row, so the plain side pays for fetching values as the till does and
// not only for stepping through rows.
void drain(QSqlQuery &q)
{
    const int cols = q.record().count();
    while (q.next())
        for (int c = 0; c < cols; ++c)
            (void)q.value(c);
}

QStringList randomBarcodes(int n)
{
    QStringList codes;
    // Goods with a null or empty bar code are left out and the order is new on each run, so the
    // list may be shorter than n on a shop with few coded goods.
    SqlQuery q(QStringLiteral("select barcode from goods where coalesce(barcode,'')<>'' order by random() limit :n"));
    for (q.bind(QStringLiteral(":n"), n).exec(); q.next();)
        codes << q.toString(0);
    return codes;
}

// A sale of `n` scanned goods, paid in cash with change.
void fillSale(RetailSale &sale, const QStringList &codes, int from, int n)
{
    // NewDocument first drops whatever the sale held. Codes wrap around the list, so the list must
    // not be empty: with 1000 codes, from=990 and n=20 uses codes 990 to 999, then 0 to 9.
    sale.NewDocument(kSession);
    for (int i = 0; i < n; ++i)
        sale.EnterGoodsText(codes[(from + i) % codes.size()]);
}

} // namespace

void RunTillBenches(int reps)
{
    // Without a single coded goods nothing is timed and nothing is printed.
    const QStringList codes = randomBarcodes(1000);
    if (codes.isEmpty())
        return;

    // Enter on a full bar code: the goods found, the line priced and shown with its stock, the totals.
    std::vector<double> ours, plain;
    RetailSale sale;
    sale.NewDocument(kSession);
    QSqlQuery q(TdmMain::db());
    for (int i = 0; i < codes.size(); ++i) {
        // A new document every 20 scans keeps each sale at 20 lines at most, so the cost of a scan
        // does not grow with an ever longer sale.
        if (i % 20 == 0)
            sale.NewDocument(kSession);
        // Each scan is timed on its own so that the median and the 99th percentile can both be
        // taken from the same samples.
        ours.push_back(timeMs([&] { sale.EnterGoodsText(codes[i]); }));
        plain.push_back(timeMs([&] {
            // The plain side only finds the goods row and then its balance row, with the code
            // spliced into the text; it does no pricing and no totals.
            plainExec(q, QStringLiteral("select * from goods where barcode='%1'").arg(codes[i]));
            drain(q);
            plainExec(q, QStringLiteral("select * from bala where spno=(select spno from goods where barcode='%1')")
                             .arg(codes[i]));
            drain(q);
        }));
    }
    PrintResult(
        {QStringLiteral("Till: bar code to line and totals (median)"), percentile(ours, 0.5), percentile(plain, 0.5)});
    PrintResult({QStringLiteral("Till: bar code to line and totals (99th pct)"), percentile(ours, 0.99),
                 percentile(plain, 0.99)});

    // A 20-line sale from checkout's OK to committed, against a bare transaction writing the same rows.
    ours.clear();
    plain.clear();
    for (int r = 0; r < reps; ++r) {
        // Repetition r fills its sale from codes r*20 to r*20+19, so the repetitions use different
        // goods until the list wraps.
        fillSale(sale, codes, r * 20, 20);
        // The checkout is built on the sale's total, and the cash offered is the default plus 10,
        // so change is always due.
        Checkout c(sale.header().hjje);
        c.PayCash(c.cashDefault() + 10);
        // Only the save is inside the timing; filling the sale and setting up the checkout are
        // left outside it.
        ours.push_back(timeMs([&] {
            if (!sale.SaveDocument(kSession, c).ok())
                std::printf("  FAILED: retail save\n");
        }));
        // The plain document takes a pid a million above the highest one, so its rows cannot meet
        // a real document; they are deleted again after the timing.
        const qint64 pid = SqlQuery::scalar(QStringLiteral("select max(pid) from djm")).toLongLong() + 1000000;
        plain.push_back(timeMs([&] {
            // begin immediate takes SQLite's write lock at once, as a save must hold it for the
            // whole transaction.
            plainExec(q, QStringLiteral("begin immediate"));
            plainExec(q, QStringLiteral("insert into djsk(pid, xh, skno, skje) values(%1, 1, 'CASH', 10)").arg(pid));
            plainExec(q,
                      QStringLiteral("insert into djm(pid, djtype, djno, hjje) values(%1, '999', 'X%1', 10)").arg(pid));
            // A write that leaves maxno as it is, standing for the number a save takes from
            // djparams inside its transaction.
            plainExec(q, QStringLiteral("update djparams set maxno=maxno where djtype='203'"));
            for (int i = 0; i < 20; ++i) {
                // The goods is looked up by a subquery spliced into each statement, so the lookup
                // is paid inside the transaction, once for the line and once for the balance.
                const QString spno = QStringLiteral("(select spno from goods where barcode='%1')")
                                         .arg(codes[(r * 20 + i) % codes.size()]);
                plainExec(q, QStringLiteral("insert into djd(pid, xh, spno, sl, price, je) values(%1, %2, %3, 1, 1, 1)")
                                 .arg(pid)
                                 .arg(i + 1)
                                 .arg(spno));
                // An update that changes no value, standing for the stock write on each line's
                // balance row.
                plainExec(q, QStringLiteral("update bala set lssl=coalesce(lssl,0) where spno=%1").arg(spno));
            }
            plainExec(q, QStringLiteral("commit"));
        }));
        // Lines and payment rows go before the head, all outside the timing, so the shop keeps its
        // row counts from one repetition to the next.
        plainExec(q, QStringLiteral("delete from djd where pid=%1").arg(pid));
        plainExec(q, QStringLiteral("delete from djsk where pid=%1").arg(pid));
        plainExec(q, QStringLiteral("delete from djm where pid=%1").arg(pid));
    }
    PrintResult(
        {QStringLiteral("Till: save a 20-line sale (median, durable)"), percentile(ours, 0.5), percentile(plain, 0.5)});
    PrintResult(
        {QStringLiteral("Till: save a 20-line sale (99th pct)"), percentile(ours, 0.99), percentile(plain, 0.99)});

    // Recalling a held sale of 20 lines.
    ours.clear();
    plain.clear();
    for (int r = 0; r < reps; ++r) {
        // The offset of 7 shifts these held sales off the windows of codes the saves used.
        fillSale(sale, codes, r * 20 + 7, 20);
        sale.HoldSale(kSession);
        // The highest pid in djm3 is taken as the sale just held.
        const qint64 held = SqlQuery::scalar(QStringLiteral("select max(pid) from djm3")).toLongLong();
        ours.push_back(timeMs([&] {
            if (!sale.RecallSale(held).ok())
                std::printf("  FAILED: recall\n");
        }));
        // The sale is held again so that the plain side has a held document of its own to read and
        // delete.
        sale.HoldSale(kSession);
        const qint64 again = SqlQuery::scalar(QStringLiteral("select max(pid) from djm3")).toLongLong();
        plain.push_back(timeMs([&] {
            // The plain recall reads the head, then the lines joined to their goods and balance
            // rows, then deletes the held rows in one transaction.
            plainExec(q, QStringLiteral("select * from djm3 where pid=%1").arg(again));
            drain(q);
            plainExec(q, QStringLiteral("select d.*, g.*, b.* from djd3 d left join goods g on g.spno=d.spno"
                                        " left join bala b on b.spno=d.spno where d.pid=%1 order by d.xh")
                             .arg(again));
            drain(q);
            plainExec(q, QStringLiteral("begin immediate"));
            plainExec(q, QStringLiteral("delete from djd3 where pid=%1").arg(again));
            plainExec(q, QStringLiteral("delete from djm3 where pid=%1").arg(again));
            plainExec(q, QStringLiteral("commit"));
        }));
    }
    PrintResult(
        {QStringLiteral("Till: recall a held sale of 20 lines"), percentile(ours, 0.5), percentile(plain, 0.5)});

    // The past-documents list on the busiest day.
    const QString day = SqlQuery::scalar(QStringLiteral("select substr(djdate,1,10) from djm where djtype='203'"
                                                        " group by substr(djdate,1,10) order by count(*) desc limit 1"))
                            .toString();
    const QDate d = QDate::fromString(day, QStringLiteral("yyyy-MM-dd"));
    PrintResult({QStringLiteral("Till: past sales of the busiest day"),
                 MedianMs(
                     [&] {
                         // Opens the list for that single day and reads it whole; MedianMs repeats
                         // this reps times.
                         QSqlQuery l = OpenAll(RetailLists::PastSales(d, d));
                         drain(l);
                     },
                     reps),
                 MedianMs(
                     [&] {
                         // The plain side picks the same day by a text range on djdate and orders
                         // it newest pid first.
                         plainExec(
                             q, QStringLiteral("select * from djm where djtype='203' and djdate between '%1 00:00:00'"
                                               " and '%1 23:59:59' order by pid desc")
                                    .arg(day));
                         drain(q);
                     },
                     reps)});
}

namespace {

// Enter on a bar code to the line shown, and the durable 20-line save, on the open shop.
void timeTill(const QStringList &codes, int reps, double *scanMs, double *saveMs)
{
    // Scans every code in sales of 20, then makes reps saves of 20 lines on the database connected
    // now, and hands back both medians through the pointers.
    std::vector<double> scan, save;
    RetailSale sale;
    sale.NewDocument(kSession);
    for (int i = 0; i < codes.size(); ++i) {
        if (i % 20 == 0)
            sale.NewDocument(kSession);
        scan.push_back(timeMs([&] { sale.EnterGoodsText(codes[i]); }));
    }
    for (int r = 0; r < reps; ++r) {
        fillSale(sale, codes, r * 20, 20);
        Checkout c(sale.header().hjje);
        c.PayCash(c.cashDefault() + 10);
        save.push_back(timeMs([&] {
            if (!sale.SaveDocument(kSession, c).ok())
                std::printf("  FAILED: retail save\n");
        }));
    }
    *scanMs = percentile(scan, 0.5);
    *saveMs = percentile(save, 0.5);
}

// Four jxc-admin sell-test processes at once; sales per second over the wall time.
double fourTills(const QString &location)
{
    // The executable is looked for in this program's own directory; each process is started with
    // the location, its count and its own seed.
    const QString admin = QCoreApplication::applicationDirPath() + QStringLiteral("/jxc-admin");
    const int each = 100;
    std::vector<std::unique_ptr<QProcess>> tills;
    QElapsedTimer t;
    t.start();
    // All four are started before any is waited on, so the timing covers them selling at the same
    // time.
    for (int i = 0; i < 4; ++i) {
        tills.push_back(std::make_unique<QProcess>());
        tills.back()->start(admin, {QStringLiteral("sell-test"), location, QStringLiteral("--count"),
                                    QString::number(each), QStringLiteral("--seed"), QString::number(i + 1)});
    }
    int saved = 0;
    for (auto &p : tills) {
        // Waits for each in turn, up to 600000 ms, then counts the "saved " marks in its output as
        // sales made.
        p->waitForFinished(600000);
        saved += int(p->readAllStandardOutput().count("saved "));
    }
    if (saved != 4 * each)
        std::printf("  FAILED: %d of %d sales saved\n", saved, 4 * each);
    // The rate is over the wall time from the first start to the last finish: 400 sales in 8 s
    // give 50 sales per second; a process that saved nothing only lowers the count.
    return saved / (double(t.nsecsElapsed()) / 1e9);
}

// The least a durable 20-line sale costs in SQLite: its head, lines, payment and outbox row written
// by bare statements in one transaction, WAL and synchronous=FULL as the till's file is.
double sqliteFloor(const QString &path, int reps)
{
    std::vector<double> times;
    {
        // A named connection of its own, so the shop's default connection is left as it is.
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-floor"));
        d.setDatabaseName(path);
        d.open();
        QSqlQuery q(d);
        // The tables are created without "if not exists", so the file at path must be new; on an
        // old file the creates fail and are only printed.
        for (const char *st :
             {"pragma journal_mode=wal", "pragma synchronous=full",
              "create table m(pid integer primary key, djno text, djdate text, hjje real, saleid text unique)",
              "create table d(pid integer, xh integer, spno text, sl real, price real, je real,"
              " primary key(pid, xh))",
              "create table k(pid integer, xh integer, skno text, skje real, primary key(pid, xh))",
              "create table o(seq integer primary key, saleid text unique, pid integer)"})
            plainExec(q, QString::fromLatin1(st));
        QSqlQuery m(d), l(d), k(d), o(d);
        m.prepare(QStringLiteral("insert into m values(?, ?, ?, ?, ?)"));
        l.prepare(QStringLiteral("insert into d values(?, ?, ?, ?, ?, ?)"));
        k.prepare(QStringLiteral("insert into k values(?, 1, 'CASH', ?)"));
        o.prepare(QStringLiteral("insert into o(saleid, pid) values(?, ?)"));
        // r starts at 1, so every repetition writes a new pid and a new saleid, and the unique
        // columns never clash.
        for (int r = 1; r <= reps; ++r)
            times.push_back(timeMs([&] {
                plainExec(q, QStringLiteral("begin immediate"));
                const QString id = QStringLiteral("floor-%1").arg(r);
                // The comma operator chains the binds into one statement; they fill the
                // placeholders in order.
                m.addBindValue(r), m.addBindValue(QString::number(r)), m.addBindValue(QStringLiteral("2026-12-13")),
                    m.addBindValue(20.0), m.addBindValue(id), m.exec();
                for (int x = 1; x <= 20; ++x)
                    l.addBindValue(r), l.addBindValue(x), l.addBindValue(QStringLiteral("SP%1").arg(x)),
                        l.addBindValue(1.0), l.addBindValue(1.0), l.addBindValue(1.0), l.exec();
                k.addBindValue(r), k.addBindValue(20.0), k.exec();
                o.addBindValue(id), o.addBindValue(r), o.exec();
                // The commit is inside the timing, so the synced write to disk is part of each
                // figure.
                plainExec(q, QStringLiteral("commit"));
            }));
    }
    // Runs after the scope above has closed, when no query or copy of the connection is left open
    // on it.
    QSqlDatabase::removeDatabase(QStringLiteral("bench-floor"));
    return percentile(times, 0.5);
}

// The till of the server shop with its own file: the first fill of its copy, a 20-line sale
// kept in its outbox against the file shop's save (`fileSaveMs`, measured in this run), 1,000
// queued sales handed over against the same sales saved on the server directly, and the
// refresh after one price change against comparing the copy whole.
void offlineTill(const QStringList &codes, int reps, double fileSaveMs)
{
    // JXC_HOME is set to a temporary directory that is removed when this function returns; the
    // floor's file goes there too.
    QTemporaryDir home;
    qputenv("JXC_HOME", QFile::encodeName(home.path()));
    QElapsedTimer t;
    t.start();
    // Start returns an error text, empty on success; the time it takes is reported as the first
    // fill of the copy.
    const QString why = TillLink::Start(QStringLiteral("B01"), true);
    if (!why.isEmpty()) {
        std::printf("  FAILED: till file: %s\n", qPrintable(why));
        return;
    }
    const double fillMs = static_cast<double>(t.elapsed());
    // From here sales go to the outbox, until SetOffline(false) below.
    TillLink::SetOffline(true);
    double scan = 0, save = 0;
    timeTill(codes, reps, &scan, &save);
    PrintResult(
        {QStringLiteral("Offline till: 20-line sale into the outbox vs the file shop's save"), save, fileSaveMs});
    PrintResult({QStringLiteral("Offline till: 20-line sale into the outbox vs SQLite floor"), save,
                 sqliteFloor(home.path() + QStringLiteral("/floor.db"), reps)});

    // 1,000 three-line sales: into the outbox, then handed over; the same sales on the server.
    const int n = 1000;
    // Makes n sales of three lines each, sale i drawing codes from+i*3 to from+i*3+2: with from=7,
    // sale 2 uses codes 13 to 15.
    auto sellMany = [&](int from) {
        RetailSale sale;
        for (int i = 0; i < n; ++i) {
            sale.NewDocument(kSession);
            fillSale(sale, codes, from + i * 3, 3);
            Checkout c(sale.header().hjje);
            c.PayCash(c.cashDefault() + 10);
            if (!sale.SaveDocument(kSession, c).ok())
                std::printf("  FAILED: retail save\n");
        }
    };
    // The count already waiting is kept, so queued counts only this batch, while the handover is
    // expected to move that count plus n.
    const int before = TillLink::Waiting();
    sellMany(0);
    const int queued = TillLink::Waiting() - before;
    TillLink::SetOffline(false);
    TillLink::HandOverResult handed;
    // Only the handover itself is timed; the same number of sales is then saved online, their
    // codes shifted by 7.
    const double handMs =
        timeMs([&] { handed = TillLink::HandOver(TdmMain::connectionName, TillLink::cacheConnection()); });
    const double onlineMs = timeMs([&] { sellMany(7); });
    if (queued != n || handed.handed != n + before)
        std::printf("  MISMATCH: %d queued, %d handed\n", queued, handed.handed);
    PrintResult(
        {QStringLiteral("Offline till: 1,000 queued sales handed over vs the same saved online"), handMs, onlineMs});

    // One price changed on the server: the refresh moves that row alone.
    TillCache::Refreshed r;
    // A longer limit held for the rest of this function, which covers the refreshes.
    Deadline::ScopedLimit longer(60000);
    // A refresh first brings the copy up to date, so the timed one below has only the price change
    // to move.
    TillCache::Refresh(TdmMain::connectionName, TillLink::cacheConnection());
    SqlQuery::run(QStringLiteral("update goods set lsprice=lsprice+1 where spno=(select min(spno) from goods)"));
    const double oneMs = timeMs([&] { r = TillCache::Refresh(TdmMain::connectionName, TillLink::cacheConnection()); });
    SqlQuery::run(QStringLiteral("delete from tilllog")); // the log gone: the copy is compared whole
    {
        // The cache copy is the connection only inside this block; its 'since' mark is deleted so
        // that the next refresh has no point to start from.
        TdmMain::UseConnection cache(TillLink::cacheConnection());
        SqlQuery::run(QStringLiteral("delete from tillmeta where k='since'"));
    }
    TillCache::Refreshed whole;
    const double wholeMs =
        timeMs([&] { whole = TillCache::Refresh(TdmMain::connectionName, TillLink::cacheConnection()); });
    PrintResult({QStringLiteral("Till copy: refresh after one price change vs comparing it whole"), oneMs, wholeMs});
    std::printf("  (first fill of the copy %.1f s; %d row(s) written after the change, %d by the whole comparison)\n",
                fillMs / 1000.0, r.written, whole.written);
    // Stops the link before the temporary home directory is removed.
    TillLink::Stop();
}

} // namespace

void RunEngineBenches(const QString &sqliteFile, const QString &pgSocketDir, int reps)
{
    TdmMain *dm = TdmMain::instance();
    // The codes are drawn from the file shop before CopyShopToServer closes its connection.
    const QStringList codes = randomBarcodes(500);
    const QString server = CopyShopToServer(sqliteFile, pgSocketDir);
    if (server.isEmpty()) {
        // The failed copy left the file's connection closed, so it is opened again before
        // returning.
        dm->ConnectDatabase();
        return;
    }

    // Index 0 holds the server and 1 the file, matching locations.
    double scan[2] = {0, 0}, save[2] = {0, 0}, tills[2] = {0, 0};
    const QString locations[2] = {server, sqliteFile};
    for (int e = 0; e < 2; ++e) {
        dm->setPath(locations[e]);
        if (!dm->ConnectDatabase()) {
            std::printf("  FAILED: %s\n", qPrintable(dm->connectError()));
            return;
        }
        timeTill(codes, reps, &scan[e], &save[e]);
        // Disconnects before the four processes start, so this process holds no connection while
        // they write.
        dm->Disconnect();
        tills[e] = fourTills(locations[e]);
    }
    PrintResult({QStringLiteral("Engines: bar code to line (median), PostgreSQL vs SQLite"), scan[0], scan[1]});
    PrintResult({QStringLiteral("Engines: 20-line sale saved (median), PostgreSQL vs SQLite"), save[0], save[1]});
    // Here the figures are sales per second (more is better), not milliseconds.
    PrintResult({QStringLiteral("Engines: four tills at once, sales/s, PostgreSQL vs SQLite"), tills[0], tills[1]});

    // The offline till runs on the server copy, and the file's median save is given to it as the
    // figure to compare with.
    dm->setPath(server);
    if (dm->ConnectDatabase())
        offlineTill(codes, reps, save[1]);
    else
        std::printf("  FAILED: %s\n", qPrintable(dm->connectError()));
    DropServerShop(server);
    // Drops the copy and reconnects to the file, leaving the data module as it was on entry.
    dm->setPath(sqliteFile);
    dm->ConnectDatabase();
}
