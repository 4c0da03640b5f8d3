// jxc-bench: builds a big shop and times the heavy operations, each against the plainest
// SQL that does the same work, in the same run. The ratio (ours / plain) is the figure.

#include "BigShop.h"
#include "CbFun.h"
#include "CostBench.h"
#include "DBFun.h"
#include "DataBench.h"
#include "Dialect.h"
#include "DocTypes.h"
#include "ImportBench.h"
#include "MainDM.h"
#include "ReportBench.h"
#include "Schema.h"
#include "ServerShop.h"
#include "Sql.h"
#include "TillBench.h"
#include "Timer.h"
#ifdef JXC_BENCH_UI
#include "ScreenBench.h"
#include <QApplication>
#endif

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// The lookup as a plain statement with the text spliced in, counting rows in the program.
int plainFindGoods(const QString &t)
{
    // Forward-only, as the rows are only stepped through and counted.
    QSqlQuery q(TdmMain::db());
    q.setForwardOnly(true);
    // The text is wrapped in % on both sides and spliced into each of the five columns, so a match
    // anywhere in any of them counts.
    const QString like = QStringLiteral("'%") + t + QStringLiteral("%'");
    q.exec(
        QStringLiteral("select * from goods where spno like %1 or spname like %1 or spmodal like %1 or barcode like %1"
                       " or hlpcode like %1")
            .arg(like));
    // The count is compared with what DBFun::FindGoods returns, and a difference is printed as a
    // mismatch.
    int n = 0;
    while (q.next())
        ++n;
    return n;
}

// Posting line by line: look for the balance row, add it when missing, update its column.
void plainPost(qint64 pid, const char *sign)
{
    QSqlQuery lines(TdmMain::db());
    // One query for the lines, then up to three statements per line: look for the balance row,
    // insert it when missing, update it.
    lines.exec(QStringLiteral("select spno, sl from djd where pid=%1").arg(pid));
    QSqlQuery q(TdmMain::db());
    while (lines.next()) {
        const QString spno = lines.value(0).toString();
        q.exec(QStringLiteral("select * from bala where spno='%1'").arg(spno));
        if (!q.next())
            q.exec(QStringLiteral("insert into bala(spno) values('%1')").arg(spno));
        // The sign is spliced in before the bound quantity, so "+" gives grsl=coalesce(grsl,0)+:sl
        // and "-" subtracts it.
        q.prepare(QStringLiteral("update bala set grsl=coalesce(grsl,0)%1:sl where spno='%2'")
                      .arg(QLatin1String(sign), spno));
        q.bindValue(QStringLiteral(":sl"), lines.value(1).toDouble());
        q.exec();
    }
}

// Stock as the in-columns minus the out-columns of the balance row; goods with no row give 0.
double plainGetStock(const QString &spno)
{
    QSqlQuery q(TdmMain::db());
    q.exec(QStringLiteral("select * from bala where spno='%1'").arg(spno));
    if (!q.next())
        return 0;
    auto v = [&](const char *c) { return q.value(QLatin1String(c)).toDouble(); };
    return v("qcsl") + v("grsl") + v("fgsl") + v("pdsl") - v("xssl") - v("fxsl") - v("lssl");
}

// The rebuild row by row: a look-up per goods, then one update per goods and type.
void plainReorganise()
{
    // The whole rebuild runs in one transaction, begun and committed by plain statements.
    QSqlDatabase db = TdmMain::db();
    QSqlQuery(db).exec(QStringLiteral("begin"));
    QSqlQuery codes(db);
    // Every goods on any document line gets a balance row before the sums are written.
    codes.exec(QStringLiteral("select distinct d.spno from djm m, djd d where m.pid=d.pid"));
    QSqlQuery q(db);
    while (codes.next()) {
        const QString spno = codes.value(0).toString();
        q.exec(QStringLiteral("select * from bala where spno='%1'").arg(spno));
        if (!q.next())
            q.exec(QStringLiteral("insert into bala(spno) values('%1')").arg(spno));
    }
    // Every movement column is zeroed for every row; qcsl is left as it is.
    q.exec(QStringLiteral("update bala set grsl=0, fgsl=0, pdsl=0, xssl=0, fxsl=0, lssl=0"));
    QSqlQuery sums(db);
    sums.exec(QStringLiteral(
        "select djtype, d.spno, sum(d.sl) as sl from djm m, djd d where m.pid=d.pid group by djtype, d.spno"));
    while (sums.next()) {
        // Document types with no stock column are skipped, so their lines count nowhere.
        const QString column = DocTypes::StockColumnOf(sums.value(0).toString());
        if (column.isEmpty())
            continue;
        // The column name is spliced in, as only values can be bound.
        q.prepare(QStringLiteral("update bala set %1=:sl where spno=:spno").arg(column));
        q.bindValue(QStringLiteral(":sl"), sums.value(2).toDouble());
        q.bindValue(QStringLiteral(":spno"), sums.value(1).toString());
        q.exec();
    }
    QSqlQuery(db).exec(QStringLiteral("commit"));
}

QString balaChecksum()
{
    // Row count and the rounded sums of grsl, lssl and pdsl, joined with '/'; two rebuilds that
    // agree on those give the same string.
    return SqlQuery::scalar(
               QStringLiteral(
                   "select count(*)||'/'||round(sum(coalesce(grsl,0)),4)||'/'||round(sum(coalesce(lssl,0)),4)"
                   "||'/'||round(sum(coalesce(pdsl,0)),4) from bala"))
        .toString();
}

// The reorganisation against the row-by-row rebuild and against the one statement it cannot do
// without: reading every line summed per goods and type.
void timeReorganisation(int slow)
{
    // The plain rebuild runs first, and each side rebuilds bala whole, so each checksum reflects
    // its own run only.
    QString afterPlain;
    const double plainMs = MedianMs(
        [&] {
            plainReorganise();
            afterPlain = balaChecksum();
        },
        slow);
    QString afterOurs;
    const double oursMs = MedianMs(
        [&] {
            CbFun::ReorganiseStock();
            afterOurs = balaChecksum();
        },
        slow);
    PrintResult({QStringLiteral("EnsureBalaRows + RecountBala + month rows (all lines)"), oursMs, plainMs});
    if (afterOurs != afterPlain)
        std::printf("  MISMATCH: %s vs %s\n", qPrintable(afterOurs), qPrintable(afterPlain));
    // The bare aggregate read of the lines, the least any rebuild has to do.
    const double bareMs = MedianMs(
        [&] {
            QSqlQuery q(TdmMain::db());
            q.setForwardOnly(true);
            q.exec(Dialect::adapt(QStringLiteral("select d.spno, m.djtype, sum(d.sl) from djm m cross join djd d"
                                                 " on m.pid=d.pid group by d.spno, m.djtype")));
            while (q.next()) {
            }
        },
        slow);
    PrintResult({QStringLiteral("Stock reorganisation against the bare aggregate read of the lines"), oursMs, bareMs});
    // The month rows it puts right need the lines per goods, month and type: the same read at
    // that grain, as the plainest statement does it.
    const double monthMs = MedianMs(
        [&] {
            QSqlQuery q(TdmMain::db());
            q.setForwardOnly(true);
            // The filter 1=1 takes every line, and the engine flag comes from the connection in
            // use.
            q.exec(Dialect::adapt(DBFun::MonthSums(QStringLiteral("1=1"), QString(), Dialect::isPostgres())));
            while (q.next()) {
            }
        },
        slow);
    PrintResult({QStringLiteral("Stock reorganisation against the bare read per goods, month and type"), oursMs,
                 monthMs});
}

} // namespace

int main(int argc, char **argv)
{
#ifdef JXC_BENCH_UI
    // With no platform chosen, the UI build runs offscreen, needing no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    QCommandLineParser p;
    p.addHelpOption();
    p.addOption({"goods", "goods in the shop", "n", "100000"});
    p.addOption({"members", "members", "n", "10000"});
    p.addOption({"lines", "document lines", "n", "1000000"});
    p.addOption({"reps", "repetitions of each timing", "n", "21"});
    p.addOption({"db", "database file to build (kept; reused when it exists)", "path"});
    p.addOption({"screens", "time only the list screens (jxc-bench-ui); with --engines the long lists on the server too"});
    p.addOption({"reports", "time only the reports over a year (computed, on screen, csv, xlsx)"});
    p.addOption({"report", "with --reports: only this report (its export name, as lsspqry)", "name"});
    p.addOption({"import", "time only the goods import from a spreadsheet (with --engines: on the server too)"});
    p.addOption({"engines", "only the till on PostgreSQL (server socket in DIR) against SQLite", "dir"});
    p.addOption({"reorganise", "time only the stock reorganisation (with --engines: on the server too)"});
    p.process(app);

    BigShopSize size;
    size.goods = p.value("goods").toInt();
    size.members = p.value("members").toInt();
    size.lines = p.value("lines").toInt();
    // A reps value of 0, negative or not a number still gives one run.
    const int reps = qMax(1, p.value("reps").toInt());

    QTemporaryDir tmp;
    // Without --db the file is made in a temporary directory that is removed at exit.
    const QString path = p.isSet("db") ? p.value("db") : tmp.path() + QStringLiteral("/tesjxc.db");
    // An existing file is neither created nor generated again.
    const bool reuse = QFile::exists(path);
    QString why;
    if (!reuse && !Schema::CreateShopDatabase(path, &why)) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    TdmMain dm(path);
    if (!dm.ConnectDatabase()) {
        std::fprintf(stderr, "%s\n", qPrintable(dm.connectError()));
        return 1;
    }
    try {
        if (!reuse) {
            QElapsedTimer t;
            t.start();
            const QString made = GenerateBigShop(size);
            std::printf("shop: %s, generated in %.1f s\n", qPrintable(made), t.elapsed() / 1000.0);
        } else {
            // The goods count is read back from the reused file, so the SP codes built below stay
            // within the goods it holds.
            size.goods = SqlQuery::scalar("select count(*) from goods").toInt();
            std::printf("shop: reusing %s (%d goods)\n", qPrintable(path), size.goods);
        }
        PrintHeader();
        // The options are checked in this order and the first one set runs alone and returns:
        // reports, import, reorganise, engines, screens.
        if (p.isSet("reports")) {
            RunReportBenches(reps, p.value("report"));
            return 0;
        }
        if (p.isSet("import")) {
            RunImportBenches(size.goods, reps);
            if (p.isSet("engines")) {
                // The same on the server, the shop copied there first.
                const QString server = CopyShopToServer(path, p.value("engines"));
                dm.setPath(server);
                // The second run happens only when both the copy and the connection succeed, and
                // the copy is dropped whenever one was made.
                if (!server.isEmpty() && dm.ConnectDatabase())
                    RunImportBenches(size.goods, reps);
                else if (!server.isEmpty())
                    std::printf("  FAILED: %s\n", qPrintable(dm.connectError()));
                if (!server.isEmpty())
                    DropServerShop(server);
            }
            return 0;
        }
        if (p.isSet("reorganise")) {
            timeReorganisation(reps);
            if (p.isSet("engines")) {
                const QString server = CopyShopToServer(path, p.value("engines"));
                dm.setPath(server);
                if (!server.isEmpty() && dm.ConnectDatabase())
                    timeReorganisation(reps);
                else if (!server.isEmpty())
                    std::printf("  FAILED: %s\n", qPrintable(dm.connectError()));
                if (!server.isEmpty())
                    DropServerShop(server);
            }
            return 0;
        }
        // --engines together with --screens goes to the screen benches, which get the socket
        // directory.
        if (p.isSet("engines") && !p.isSet("screens")) {
            RunEngineBenches(path, p.value("engines"), reps);
            return 0;
        }
        if (p.isSet("screens")) {
#ifdef JXC_BENCH_UI
            RunScreenBenches(reps, path, p.value("engines"));
            return 0;
#else
            std::fprintf(stderr, "--screens needs jxc-bench-ui\n");
            return 1;
#endif
        }

        // The goods at two thirds of the count, padded to six digits: 100000 goods give 66666, so
        // SP066666.
        const QString barcode =
            SqlQuery::scalar("select barcode from goods where spno=:s",
                             {{":s", QStringLiteral("SP%1").arg(size.goods * 2 / 3, 6, 10, QLatin1Char('0'))}})
                .toString();
        // Two searches, one for the full code and one for a two-character text, timed on both
        // sides and their counts compared.
        for (const QString &text : {barcode, QStringLiteral("可乐")}) {
            QString code;
            int ours = 0, plain = 0;
            BenchResult r{QStringLiteral("FindGoods '%1'")
                              .arg(text == barcode ? QStringLiteral("full barcode") : QStringLiteral("2 chars")),
                          MedianMs([&] { ours = DBFun::FindGoods(text, code); }, reps),
                          MedianMs([&] { plain = plainFindGoods(text); }, reps)};
            if (ours != plain)
                std::printf("  MISMATCH: %d vs %d\n", ours, plain);
            r.name += QStringLiteral(" (%1 found)").arg(ours);
            PrintResult(r);
        }

        // A 20-line receipt posted and taken out again, each in its own transaction.
        const qint64 pid = DBFun::NextPid();
        {
            Transaction t;
            // A document of type 101 with 20 lines of quantity 5, committed before any timing.
            SqlQuery::run("insert into djm(pid, djtype, djno, djdate, psn_dj) values(:p, '101', 'BENCH', '2026-12-31 "
                          "00:00:00', 'admin')",
                          {{":p", pid}});
            for (int x = 1; x <= 20; ++x)
                SqlQuery::run(
                    "insert into djd(pid, xh, spno, sl, price, je) values(:p, :x, :s, 5, 1, 5)",
                    {{":p", pid},
                     {":x", x},
                     {":s", QStringLiteral("SP%1").arg(1 + (x * 4999) % size.goods, 6, 10, QLatin1Char('0'))}});
            t.commit();
        }
        // Adding and then subtracting the same document should bring the balances back to this
        // string, as checked after the timing.
        const QString before = balaChecksum();
        PrintResult({QStringLiteral("PostDocument 20 lines (add + subtract)"),
                     MedianMs(
                         [&] {
                             // Each direction is committed on its own, so one run is two
                             // transactions.
                             for (auto d : {DBFun::PostDirection::Add, DBFun::PostDirection::Subtract}) {
                                 Transaction t;
                                 DBFun::PostDocument(pid, d);
                                 t.commit();
                             }
                         },
                         reps),
                     MedianMs(
                         [&] {
                             for (const char *sign : {"+", "-"}) {
                                 Transaction t;
                                 plainPost(pid, sign);
                                 t.commit();
                             }
                         },
                         reps)});
        if (balaChecksum() != before)
            std::printf("  MISMATCH: posting did not come back to the same balances\n");
        // The bench document is deleted, its lines before its head.
        SqlQuery::run("delete from djd where pid=:p", {{":p", pid}});
        SqlQuery::run("delete from djm where pid=:p", {{":p", pid}});

        QStringList codes;
        for (int i = 0; i < 1000; ++i)
            codes << QStringLiteral("SP%1").arg(1 + (i * 97) % size.goods, 6, 10, QLatin1Char('0'));
        // Both sums keep adding over all repetitions; as both sides run reps times, they should
        // still be equal.
        double sumOurs = 0, sumPlain = 0;
        PrintResult({QStringLiteral("GetStock x1000"),
                     MedianMs(
                         [&] {
                             for (const QString &c : codes)
                                 sumOurs += DBFun::GetStock(c);
                         },
                         reps),
                     MedianMs(
                         [&] {
                             for (const QString &c : codes)
                                 sumPlain += plainGetStock(c);
                         },
                         reps)});
        // The tolerance is relative: 1e-6 of the larger of 1 and the size of the sum.
        if (qAbs(sumOurs - sumPlain) > 1e-6 * qMax(1.0, qAbs(sumOurs)))
            std::printf("  MISMATCH: stock sums differ\n");

        // The reorganisation is slow, so it is repeated a seventh as often, at least once: 21
        // repetitions give 3.
        timeReorganisation(qMax(1, reps / 7));

        RunDataBenches(size.goods, reps);
        RunTillBenches(reps);
        RunCostBenches(reps);
        RunReportBenches(reps);
        RunImportBenches(size.goods, reps);
    } catch (const DbError &e) {
        std::fprintf(stderr, "database error: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
