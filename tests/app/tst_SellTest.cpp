// The till's save under a crash: jxc-admin sell-test is killed at random moments; the shop
// must stay sound, every sale it reported must be whole, and nothing else may appear.

#include "../retail/RetailShop.h"
#include "Dialect.h"
#include "MyFun.h"
#include "PgShop.h"
#include "Sql.h"

#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTest>
#include <memory>
#include <vector>

class TestSellTest : public QObject {
    Q_OBJECT
private slots:
    void runsToTheEnd();
    void killedAtRandomMoments();
    void fourTillsAtOnce_data();
    void fourTillsAtOnce();

private:
    // One report line from a child process. hjje is kept as printed text so it can be compared
    // with the two-decimal formatting of the stored total.
    struct Printed {
        qint64 pid;
        QString djno;
        QString hjje;
    };
    // Keeps only lines of exactly four space-separated words that begin with saved. For example,
    // "saved 17 000017 12.50" gives pid 17, djno 000017 and hjje 12.50. Any other line, including
    // one cut short by a kill, is dropped.
    static QList<Printed> parse(const QByteArray &out)
    {
        QList<Printed> list;
        for (const QByteArray &line : out.split('\n')) {
            const QList<QByteArray> w = line.trimmed().split(' ');
            if (w.size() == 4 && w[0] == "saved") // a cut-off last line is not a report
                list.append({w[1].toLongLong(), QString::fromUtf8(w[2]), QString::fromUtf8(w[3])});
        }
        return list;
    }
    // Adds goods S000 to S039 with prices rising with i and score cycling through 0, 0.5, 1 and
    // 1.5, plus a WX payment type. Good 0 gets prices 1.25, 1 and 1, and good 1 gets 4.42, 3.9 and
    // 3.5. Every test calls it before Disconnect.
    static void addShop()
    {
        for (int i = 0; i < 40; ++i)
            TestDb::exec(QStringLiteral("insert into goods(spno, spname, lsprice, vipprice, xsprice, score)"
                                        " values(:no, :no, :ls, :vip, :xs, :score)"),
                         {{QStringLiteral(":no"), QStringLiteral("S%1").arg(i, 3, 10, QLatin1Char('0'))},
                          {QStringLiteral(":ls"), 1.25 + i * 3.17},
                          {QStringLiteral(":vip"), 1 + i * 2.9},
                          {QStringLiteral(":xs"), 1 + i * 2.5},
                          {QStringLiteral(":score"), (i % 4) * 0.5}});
        TestDb::exec(QStringLiteral("insert into sktype(skno, skname, xh, btnflag, stopflag, jfflag, zlflag, sysflag)"
                                    " values ('WX', '微信', 5, 'T', 'F', 'T', 'F', 'F')"));
    }
    // Everything a committed sale leaves must add up; returns the first fault found.
    static QString checkShop(const QSet<qint64> &sales);
};

// Shorthand for a single-value query through TestDb.
static QVariant v(const QString &sql, const QVariantMap &p = {})
{
    return TestDb::value(sql, p);
}

// Checks run in this order: SQLite integrity (not on PostgreSQL); for each sale, that it has lines
// and payments and their sums match its totals; that the stored pids equal sales; orphaned rows;
// stock against lines; member totals; and the numbering counter. The first fault is returned, and
// an empty string means none was found.
QString TestSellTest::checkShop(const QSet<qint64> &sales)
{
    if (!Dialect::isPostgres() && v(QStringLiteral("pragma integrity_check")).toString() != QLatin1String("ok"))
        return QStringLiteral("integrity_check failed");
    QSet<qint64> stored;
    SqlQuery q(QStringLiteral("select pid, hjje, skje, zlje from djm"));
    for (q.exec(); q.next();) {
        const qint64 pid = q.toInt(0);
        stored.insert(pid);
        const QVariantMap byPid{{QStringLiteral(":pid"), pid}};
        if (v(QStringLiteral("select count(*) from djd where pid=:pid"), byPid).toInt() == 0)
            return QStringLiteral("sale %1 has no lines").arg(pid);
        if (v(QStringLiteral("select count(*) from djsk where pid=:pid"), byPid).toInt() == 0)
            return QStringLiteral("sale %1 has no payments").arg(pid);
        const double lines = v(QStringLiteral("select sum(je) from djd where pid=:pid"), byPid).toDouble();
        // A half-cent tolerance absorbs floating-point error in sums of two-decimal amounts.
        if (std::fabs(lines - q.toDouble(1)) > 0.005)
            return QStringLiteral("sale %1: lines %2, total %3").arg(pid).arg(lines).arg(q.toDouble(1));
        // The rows kept what was received less the change handed back.
        const double paid = v(QStringLiteral("select sum(skje) from djsk where pid=:pid"), byPid).toDouble();
        // Example: if skje is 50 and zlje is 7.70, the payment rows must sum to 42.30.
        if (std::fabs(paid - (q.toDouble(2) - q.toDouble(3))) > 0.005)
            return QStringLiteral("sale %1: payments %2").arg(pid).arg(paid);
    }
    // The sets must be equal, so a stored sale the child never reported fails here just like a
    // missing one.
    if (stored != sales)
        return QStringLiteral("%1 sales stored, %2 expected").arg(stored.size()).arg(sales.size());
    // Lines or payments whose djm row is absent would mean parts of a sale were committed without
    // its head.
    if (v(QStringLiteral("select count(*) from djd where pid not in (select pid from djm)")).toInt() +
            v(QStringLiteral("select count(*) from djsk where pid not in (select pid from djm)")).toInt() >
        0)
        return QStringLiteral("lines or payments without their sale");
    // Stock moved only with its documents.
    if (v(QStringLiteral("select count(*) from bala b where abs(coalesce(b.lssl,0)-(select coalesce(sum(d.sl),0)"
                         " from djd d where d.spno=b.spno)) > 0.00001"))
            .toInt() > 0)
        return QStringLiteral("stock differs from the lines");
    // There must be exactly one bala row per good that appears in any line, with none missing and
    // none extra.
    if (v(QStringLiteral("select count(distinct spno) from djd")).toInt() !=
        v(QStringLiteral("select count(*) from bala")).toInt())
        return QStringLiteral("stock rows missing or extra");
    // Points and spending only with their sale (the shop's members start at 5/10/100 and 0).
    const QString members = QStringLiteral(
        "select count(*) from member m"
        " where abs(coalesce(m.hjscore,0) - (case m.membercode when 'M-ZK' then 10 else 0 end)"
        " - (select coalesce(sum(score),0) from djm where membercode=m.membercode)) > 0.00001"
        " or abs(coalesce(m.hjje,0) - (case m.membercode when 'M-ZK' then 100 else 0 end)"
        " - (select coalesce(sum(hjje),0) from djm where membercode=m.membercode and score is not null)) > 0.005");
    // Starting totals are taken as 10 points and 100 spent for M-ZK and 0 for every other member.
    // Spending only counts sales whose score is not null.
    if (v(members).toInt() > 0)
        return QStringLiteral("member totals differ from the sales");
    // The maxno counter for type 203 must equal the number of sales and the number of distinct
    // djno, so numbers were neither skipped nor reused.
    const qint64 maxno = v(QStringLiteral("select maxno from djparams where djtype='203'")).toLongLong();
    if (maxno != stored.size() || v(QStringLiteral("select count(distinct djno) from djm")).toLongLong() != maxno)
        return QStringLiteral("numbering: counter %1 for %2 sales").arg(maxno).arg(stored.size());
    return QString();
}

// Disconnects before starting the child and reconnects only after it exits. The child runs 25
// sales with seed 7 to the end, and each report is then checked against djm.
void TestSellTest::runsToTheEnd()
{
    RetailShop shop;
    addShop();
    shop.testDb.dm().Disconnect();
    QProcess p;
    p.start(QStringLiteral(JXC_ADMIN), {"sell-test", shop.testDb.dbPath(), "--count", "25", "--seed", "7"});
    QVERIFY(p.waitForFinished(120000));
    QCOMPARE(p.exitCode(), 0);
    const QList<Printed> printed = parse(p.readAllStandardOutput());
    QCOMPARE(printed.size(), 25);
    QVERIFY(shop.testDb.dm().ConnectDatabase());
    QSet<qint64> pids;
    for (const Printed &s : printed) {
        pids.insert(s.pid);
        const QVariantMap byPid{{QStringLiteral(":pid"), s.pid}};
        QCOMPARE(v(QStringLiteral("select djno from djm where pid=:pid"), byPid).toString(), s.djno);
        const double hjje = v(QStringLiteral("select hjje from djm where pid=:pid"), byPid).toDouble();
        // The printed total must equal the stored hjje exactly in FormatFixed two-decimal form.
        QCOMPARE(MyFun::FormatFixed(2, hjje), s.hjje);
    }
    const QString fault = checkShop(pids);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    // The random sales reach members, returns and payments by other methods.
    QVERIFY(v(QStringLiteral("select count(*) from djm where membercode is not null")).toInt() > 0);
    QVERIFY(v(QStringLiteral("select count(*) from djd where sl < 0")).toInt() > 0);
    QVERIFY(v(QStringLiteral("select count(*) from djsk where skno<>'CASH'")).toInt() > 0);
}

// Runs six rounds on one database. Each child is given a count it cannot finish and is killed
// partway through its sales. The pids in sales build up across rounds, so checkShop judges the
// whole history every time. The seed appears in every failure text.
void TestSellTest::killedAtRandomMoments()
{
    RetailShop shop;
    addShop();
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator rnd(seed);
    QSet<qint64> sales;
    for (int round = 0; round < 6; ++round) {
        // The highest pid before this round. If the child reports nothing, last stays at this
        // value.
        const qint64 before = v(QStringLiteral("select coalesce(max(pid),0) from djm")).toLongLong();
        shop.testDb.dm().Disconnect();
        QProcess p;
        p.start(QStringLiteral(JXC_ADMIN),
                {"sell-test", shop.testDb.dbPath(), "--count", "100000", "--seed", QString::number(seed + round)});
        QVERIFY(p.waitForStarted());
        // Once it is selling (a slow build starts slowly), at a random moment among the saves.
        p.waitForReadyRead(60000);
        // bounded(700) gives a further wait of 0 to 699 ms.
        QTest::qWait(rnd.bounded(700));
        p.kill();
        QVERIFY(p.waitForFinished(30000));
        const QList<Printed> printed = parse(p.readAllStandardOutput());
        QVERIFY(shop.testDb.dm().ConnectDatabase());
        qint64 last = before;
        for (const Printed &s : printed) {
            sales.insert(s.pid);
            last = qMax(last, s.pid);
            const QVariantMap byPid{{QStringLiteral(":pid"), s.pid}};
            QCOMPARE(v(QStringLiteral("select djno from djm where pid=:pid"), byPid).toString(), s.djno);
        }
        // The kill may fall between a commit and its report: only that one sale may be unreported.
        const qint64 now = v(QStringLiteral("select coalesce(max(pid),0) from djm")).toLongLong();
        // Any other value, such as a gap of two or a pid below the last one reported, fails the
        // round.
        QVERIFY2(
            now == last || now == last + 1,
            qPrintable(QStringLiteral("seed %1 round %2: %3 stored after %4").arg(seed).arg(round).arg(now).arg(last)));
        // The committed but unreported sale is added, so checkShop still requires it to be whole.
        if (now == last + 1)
            sales.insert(now);
        const QString fault = checkShop(sales);
        QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("seed %1 round %2: %3").arg(seed).arg(round).arg(fault)));
        qInfo("round %d: %lld sales reported", round, static_cast<long long>(printed.size()));
    }
    // Stops the test passing with nothing checked when every kill came before the first commit.
    QVERIFY2(!sales.isEmpty(), "no sale was saved before the kills");
}

void TestSellTest::fourTillsAtOnce_data()
{
    QTest::addColumn<bool>("postgres");
    QTest::newRow("one SQLite file") << false;
    QTest::newRow("one PostgreSQL server") << true;
}

// Four children with seeds 100 to 103 sell 30 sales each into one SQLite file or one PostgreSQL
// server at the same time. The results must show that concurrent saves neither shared ids or
// numbers nor left gaps.
void TestSellTest::fourTillsAtOnce()
{
    QFETCH(bool, postgres);
    if (postgres && !PgShop::available())
        QSKIP("no PostgreSQL server for the tests (JXC_PG_HOST)");
    std::unique_ptr<RetailShop> file;
    std::unique_ptr<PgShop> server;
    // Only one of file and server is created. dm and location refer to whichever exists, and both
    // outlive the tills.
    if (postgres) {
        server = std::make_unique<PgShop>();
        RetailShop::AddGoodsAndMembers();
    } else {
        file = std::make_unique<RetailShop>();
    }
    TdmMain &dm = postgres ? server->dm() : file->testDb.dm();
    const QString location = postgres ? server->location() : file->testDb.dbPath();
    addShop();
    dm.Disconnect();
    // Four tills selling into one shop at the same time.
    std::vector<std::unique_ptr<QProcess>> tills;
    for (int i = 0; i < 4; ++i) {
        tills.push_back(std::make_unique<QProcess>());
        tills.back()->start(QStringLiteral(JXC_ADMIN),
                            {"sell-test", location, "--count", "30", "--seed", QString::number(100 + i)});
    }
    QSet<qint64> pids;
    QSet<QString> numbers;
    // Tills are awaited in start order. Each must exit with code 0, with its stderr as the failure
    // text, and must report all 30 sales.
    for (auto &p : tills) {
        QVERIFY(p->waitForFinished(180000));
        QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
        const QList<Printed> printed = parse(p->readAllStandardOutput());
        QCOMPARE(printed.size(), 30);
        for (const Printed &sale : printed) {
            pids.insert(sale.pid);
            numbers.insert(sale.djno);
        }
    }
    // 120 distinct pids and 120 distinct numbers across the four outputs mean no two tills
    // received the same sale id or document number.
    QCOMPARE(pids.size(), 120);
    QCOMPARE(numbers.size(), 120);
    QVERIFY(dm.ConnectDatabase());
    const QString fault = checkShop(pids);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    // The numbers are 1 to 120 without a gap.
    QCOMPARE(v(QStringLiteral("select min(djno)||'-'||max(djno) from djm")).toString(),
             QStringLiteral("000001-000120"));
}

// No GUI is needed, because this file drives the program only through child processes and SQL.
QTEST_GUILESS_MAIN(TestSellTest)
#include "tst_SellTest.moc"
