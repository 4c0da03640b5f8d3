// A shop on a PostgreSQL server (the test cluster of scripts/pg-cluster.sh): made by init-db's
// code from the one schema, reached by its address, selling through the till's own save with
// the same results as on SQLite. Skipped when no server is given (JXC_PG_HOST).

#include "Checkout.h"
#include "CostCalc.h"
#include "DBFun.h"
#include "InitData.h"
#include "MemberData.h"
#include "PgShop.h"
#include "RecordTable.h"
#include "RetailLists.h"
#include "RetailShop.h"
#include "Schema.h"
#include "ShopCopy.h"
#include "ShopLocation.h"
#include "Sql.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

class TestPostgresShop : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // Reading an address needs no server.
        if (!PgShop::available() && qstrcmp(QTest::currentTestFunction(), "addressParameters") != 0)
            QSKIP("no PostgreSQL server for the tests (JXC_PG_HOST)");
    }
    void addressParameters_data();
    void addressParameters();
    void addressParametersReachTheServer();
    void locations();
    void passwordFromThePasswordFile();
    void newShopOnTheServer();
    void saleAsOnSQLite();
    void datesAreTimestamps();
    void lostConnectionIsMadeAnew();
    void adminCommandsOnTheServer();
    void copyBetweenEngines();
    void checksumSeesEveryCell();
    void initialisationStartsAfresh();
};

const Session kWho{QStringLiteral("002"), QStringLiteral("收银员")};

// A sale of the goods `codes` for `member` (none when empty), paid with `cash`, saved.
static SavedSale sell(const QStringList &codes, double cash, const QString &member = QString())
{
    RetailSale s;
    s.NewDocument(kWho);
    if (!member.isEmpty() && !s.ChooseMember(member).ok())
        throw DbError(QStringLiteral("no member ") + member);
    for (const QString &code : codes)
        s.AddLine(code);
    Checkout c(s.header().hjje);
    c.PayCash(cash);
    const CheckResult r = s.SaveDocument(kWho, c);
    if (!r.ok())
        throw DbError(r.message);
    return s.saved();
}

// Ends the program's connection from the server's side, as a restarted server does.
static void dropOurConnection(const QString &dbname)
{
    {
        QSqlDatabase k = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("killer"));
        k.setHostName(qEnvironmentVariable("JXC_PG_HOST"));
        k.setUserName(QStringLiteral("postgres"));
        k.setDatabaseName(dbname);
        QVERIFY(k.open());
        QSqlQuery q(k);
        QVERIFY(q.exec(QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity"
                                      " where datname=current_database() and application_name='jxc'")));
        k.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("killer"));
}

void TestPostgresShop::addressParameters_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("port");
    QTest::addColumn<QStringList>("options"); // pieces of the connect options, in order

    const QString own = QStringLiteral("keepalives_idle='5'");
    QTest::newRow("port in the query") << "postgresql://kasse@db.shop/laden?port=54391"
                                       << "" << 54391
                                       << QStringList{"connect_timeout='5'", own, "application_name='jxc'"};
    QTest::newRow("verified TLS kept") << "postgresql://kasse@db.shop/laden?sslmode=verify-full"
                                          "&sslrootcert=/etc/jxc/root.crt&target_session_attrs=read-write"
                                       << "" << 5432
                                       << QStringList{"sslmode='verify-full'", "sslrootcert='/etc/jxc/root.crt'",
                                                      "target_session_attrs='read-write'"};
    QTest::newRow("the program's own defaults overridden")
        << "postgresql://kasse@db.shop:5433/laden?connect_timeout=30&keepalives_idle=60&application_name=kasse%203"
        << "" << 5433 << QStringList{"connect_timeout='30'", "keepalives_idle='60'", "application_name='kasse 3'"};
    QTest::newRow("quotes and backslashes quoted") << "postgresql://kasse@db.shop/laden?application_name=it%27s%5Cme"
                                                   << "" << 5432 << QStringList{"application_name='it\\'s\\\\me'"};
    QTest::newRow("several hosts and ports") << "postgresql://kasse@db1:5433,db2:5434/laden"
                                             << "" << 5432 << QStringList{"port='5433,5434'"};
    QTest::newRow("unknown parameter refused") << "postgresql://kasse@db.shop/laden?sslmod=require"
                                               << "数据库地址中的参数不正确：sslmod" << 0 << QStringList();
    QTest::newRow("password in the query refused")
        << "postgresql://kasse@db.shop/laden?password=geheim"
        << "数据库地址中不能含密码，请把密码放在 ~/.pgpass 中" << 0 << QStringList();
    QTest::newRow("a semicolon cannot reach libpq")
        << "postgresql://kasse@db.shop/laden?application_name=a%3Bb"
        << "数据库地址中的参数不能含分号：application_name" << 0 << QStringList();
}

// Every connection parameter of libpq is taken from the address, the program's own timeouts
// and keepalives only where the address gives none; an unknown one is refused in words.
void TestPostgresShop::addressParameters()
{
    QFETCH(QString, address);
    QFETCH(QString, error);
    QFETCH(int, port);
    QFETCH(QStringList, options);
    QString why;
    const ShopLocation l = ShopLocation::Parse(address, &why);
    QCOMPARE(why, error);
    if (!error.isEmpty())
        return;
    QCOMPARE(l.port, port);
    QCOMPARE(l.dbname, QStringLiteral("laden"));
    const QStringList given = l.connectOptions().split(QLatin1Char(';'));
    qsizetype at = -1;
    for (const QString &o : options) {
        const qsizetype found = given.indexOf(o);
        QVERIFY2(found > at, qPrintable(o + QStringLiteral(" in ") + l.connectOptions()));
        at = found;
        // Given once: the address's value replaces the program's own.
        const QString key = o.left(o.indexOf(QLatin1Char('=')) + 1);
        QCOMPARE(std::count_if(given.begin(), given.end(), [&](const QString &g) { return g.startsWith(key); }), 1);
    }
}

// The parameters reach the server: a port in the query wins over the one before the path, the
// session carries its name and settings, and a session attribute the server cannot meet is a
// connect failure in the program's words.
void TestPostgresShop::addressParametersReachTheServer()
{
    PgShop shop;
    const QString dbname = ShopLocation::Parse(shop.location()).dbname;
    const QString host = qEnvironmentVariable("JXC_PG_HOST");
    shop.dm().Disconnect();
    TdmMain named(QStringLiteral("postgresql://postgres@:1/%1?host=%2&port=5432&application_name=kasse%203"
                                 "&options=-c%20work_mem%3D1234kB")
                      .arg(dbname, host));
    QVERIFY2(named.ConnectDatabase(), qPrintable(named.connectError()));
    QCOMPARE(SqlQuery::scalar(QStringLiteral("select current_setting('application_name')")).toString(),
             QStringLiteral("kasse 3"));
    QCOMPARE(SqlQuery::scalar(QStringLiteral("select current_setting('work_mem')")).toString(),
             QStringLiteral("1234kB"));
    named.Disconnect();
    TdmMain readOnly(
        QStringLiteral("postgresql://postgres@/%1?host=%2&target_session_attrs=read-only").arg(dbname, host));
    QVERIFY(!readOnly.ConnectDatabase());
    QVERIFY2(readOnly.connectError().startsWith(QStringLiteral("连接数据库库失败(")) &&
                 readOnly.connectError().contains(QStringLiteral("read-only")),
             qPrintable(readOnly.connectError()));
    TdmMain unknown(QStringLiteral("postgresql://postgres@/%1?host=%2&sslmod=require").arg(dbname, host));
    QVERIFY(!unknown.ConnectDatabase());
    QCOMPARE(unknown.connectError(), QStringLiteral("连接数据库库失败(数据库地址中的参数不正确：sslmod)"));
}

void TestPostgresShop::locations()
{
    QString why;
    ShopLocation l = ShopLocation::Parse(QStringLiteral("postgresql://kasse@db.shop:5433/laden"), &why);
    QVERIFY(why.isEmpty());
    QVERIFY(l.postgres);
    QCOMPARE(l.host, QStringLiteral("db.shop"));
    QCOMPARE(l.port, 5433);
    QCOMPARE(l.user, QStringLiteral("kasse"));
    QCOMPARE(l.dbname, QStringLiteral("laden"));
    l = ShopLocation::Parse(QStringLiteral("postgresql://postgres@/shop?host=/run/postgresql"), &why);
    QCOMPARE(l.host, QStringLiteral("/run/postgresql"));
    QCOMPARE(l.port, 5432);
    QVERIFY(!ShopLocation::Parse(QStringLiteral("/srv/shop/tesjxc.db"), &why).postgres);
    // No password in the settings file; a database must be named.
    ShopLocation::Parse(QStringLiteral("postgresql://kasse:geheim@db/laden"), &why);
    QCOMPARE(why, QStringLiteral("数据库地址中不能含密码，请把密码放在 ~/.pgpass 中"));
    ShopLocation::Parse(QStringLiteral("postgresql://kasse@db/"), &why);
    QVERIFY(why.startsWith(QStringLiteral("数据库地址中缺少数据库名")));

    // Wrong addresses give the connect failure in the program's words.
    const QString gone =
        QStringLiteral("postgresql://postgres@/nosuchshop?host=") + qEnvironmentVariable("JXC_PG_HOST");
    TdmMain unknown(gone);
    QVERIFY(!unknown.ConnectDatabase());
    QVERIFY2(unknown.connectError().startsWith(QStringLiteral("连接数据库库失败(")),
             qPrintable(unknown.connectError()));
    QVERIFY(unknown.connectError().contains(QStringLiteral("nosuchshop")));
    TdmMain noServer(QStringLiteral("postgresql://postgres@/shop?host=/nonexistent-folder"));
    QVERIFY(!noServer.ConnectDatabase());
    QVERIFY(noServer.connectError().startsWith(QStringLiteral("连接数据库库失败(")));
    TdmMain withPassword(QStringLiteral("postgresql://a:b@/shop"));
    QVERIFY(!withPassword.ConnectDatabase());
    QVERIFY(withPassword.connectError().contains(QStringLiteral("~/.pgpass")));
}

// No password in the settings: libpq's password file gives it; a missing or wrong one is a
// connect failure in the program's words.
void TestPostgresShop::passwordFromThePasswordFile()
{
    PgShop shop;
    SqlQuery::runUnprepared(QStringLiteral("drop role if exists jxc_pw"));
    SqlQuery::runUnprepared(QStringLiteral("create role jxc_pw login password 'geheim'"));
    const QString dbname = ShopLocation::Parse(shop.location()).dbname;
    const QString at =
        QStringLiteral("postgresql://jxc_pw@/%1?host=%2").arg(dbname, qEnvironmentVariable("JXC_PG_HOST"));
    QTemporaryDir dir;
    const QString passFile = dir.filePath(QStringLiteral("pgpass"));
    const QByteArray oldPassFile = qgetenv("PGPASSFILE");
    qputenv("PGPASSFILE", passFile.toUtf8());
    auto connectWith = [&](const QByteArray &line) {
        QFile f(passFile);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(line);
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        TdmMain dm(at);
        const bool ok = dm.ConnectDatabase();
        return ok ? QString() : dm.connectError();
    };
    const QString none = connectWith(QByteArray());
    QVERIFY2(none.startsWith(QStringLiteral("连接数据库库失败(")) && none.contains(QStringLiteral("password")),
             qPrintable(none));
    const QString wrong = connectWith("*:*:" + dbname.toUtf8() + ":jxc_pw:falsch\n");
    QVERIFY2(wrong.startsWith(QStringLiteral("连接数据库库失败(")) && wrong.contains(QStringLiteral("password")),
             qPrintable(wrong));
    const QByteArray right = "*:*:" + dbname.toUtf8() + ":jxc_pw:geheim\n";
    // The right password, but no rights on the shop's tables: said so.
    const QString noRights = connectWith(right);
    QVERIFY2(noRights.startsWith(QStringLiteral("连接数据库库失败(")) &&
                 noRights.contains(QStringLiteral("permission")),
             qPrintable(noRights));
    QVERIFY(shop.dm().ConnectDatabase()); // the shop's own connection, as the server's owner
    SqlQuery::runUnprepared(QStringLiteral("grant select, insert, update, delete on all tables in schema public"
                                           " to jxc_pw"));
    SqlQuery::runUnprepared(QStringLiteral("grant usage, select, update on all sequences in schema public to jxc_pw"));
    QCOMPARE(connectWith(right), QString());
    qputenv("PGPASSFILE", oldPassFile);
    QVERIFY(shop.dm().ConnectDatabase());
    SqlQuery::runUnprepared(QStringLiteral("drop owned by jxc_pw"));
    SqlQuery::runUnprepared(QStringLiteral("drop role jxc_pw"));
}

void TestPostgresShop::newShopOnTheServer()
{
    PgShop shop;
    // The first rows of a new shop, as on SQLite.
    QCOMPARE(SqlQuery::scalar(QStringLiteral("select opername from operator where operno='001'")).toString(),
             QStringLiteral("admin"));
    QCOMPARE(SqlQuery::scalar(QStringLiteral("select count(*) from sktype")).toInt(), 3);
    // Codes compare without letter case and stay unique that way.
    SqlQuery::run(QStringLiteral("insert into goods(spno, spname) values('Ab1', '甲')"));
    QCOMPARE(SqlQuery::scalar(QStringLiteral("select spname from goods where spno='aB1'")).toString(),
             QStringLiteral("甲"));
    QVERIFY_THROWS_EXCEPTION(DbError, SqlQuery::run(QStringLiteral("insert into goods(spno) values('AB1')")));
    // Money is exact: ten times 0.1 is 1.
    SqlQuery::run(QStringLiteral("insert into goods(spno, lsprice) select 'P'||i, 0.1 from generate_series(1,10) i"));
    QCOMPARE(SqlQuery::scalar(QStringLiteral("select sum(lsprice)=1 from goods")).toBool(), true);
    // Read back as numbers (lists show them right-aligned and formatted), as from a file.
    QSqlQuery sum = OpenList(QStringLiteral("select sum(lsprice) from goods"));
    QVERIFY(sum.next());
    QCOMPARE(sum.value(0).typeId(), int(QMetaType::Double));
    QCOMPARE(sum.value(0).toDouble(), 1.0);
    // A second init-db on the same database refuses and changes nothing.
    QString why;
    QVERIFY(!Schema::CreateShopDatabase(shop.location(), &why));
    QVERIFY2(why.startsWith(QStringLiteral("数据库已有数据表")), qPrintable(why));
    QCOMPARE(SqlQuery::scalar(QStringLiteral("select count(*) from goods")).toInt(), 11);
}

void TestPostgresShop::saleAsOnSQLite()
{
    PgShop shop;
    RetailShop::AddGoodsAndMembers();
    RetailSale s;
    s.NewDocument(kWho);
    QCOMPARE(s.header().djno, QStringLiteral("000001"));
    QVERIFY(s.ChooseMember(QStringLiteral("m-zk")).ok()); // any letter case
    QCOMPARE(s.EnterGoodsText(QStringLiteral("6901")), RetailSale::Entry::Added);
    s.ApplyQuantity(RetailSale::Mode::Line, 2); // 2 × 8.50
    QCOMPARE(s.EnterGoodsText(QStringLiteral("g3")), RetailSale::Entry::Added);
    s.MarkGift();
    QCOMPARE(s.EnterGoodsText(QStringLiteral("薯片")), RetailSale::Entry::Added); // 72.68
    QCOMPARE(s.header().hjje, 89.68);
    Checkout c(s.header().hjje);
    QVERIFY(!c.PayByMethod(TFuncItemObject(QStringLiteral("BANK"), QStringLiteral("银行卡"), 0, 255,
                                           QStringLiteral("T"), QStringLiteral("F")),
                           50));
    QVERIFY(c.PayCash(50));
    RetailSale again = s;
    QVERIFY(s.SaveDocument(kWho, c).ok());
    auto row = [](const QString &sql) {
        QStringList cells;
        SqlQuery q(sql);
        q.exec();
        while (q.next())
            for (int i = 0; i < q.raw().record().count(); ++i)
                cells << q.toString(i);
        return cells.join(QLatin1Char('|'));
    };
    // Exactly what the same sale leaves on SQLite (tst_RetailSave::saveWritesEverything).
    QCOMPARE(row(QStringLiteral("select pid, djtype, djno, psn_dj, hjje, skje, zlje, membercode, score from djm")),
             QStringLiteral("1|203|000001|收银员|89.68|100|10.32|M-ZK|4"));
    QCOMPARE(row(QStringLiteral("select xh, spno, sl, price, je, opertype from djd order by xh")),
             QStringLiteral("1|G1|2|8.5|17|销售|2|G3|1|0|0|赠送|3|G2|1|72.68|72.68|销售"));
    QCOMPARE(row(QStringLiteral("select skno, skje from djsk order by xh")), QStringLiteral("BANK|50|CASH|39.68"));
    QCOMPARE(row(QStringLiteral("select hjscore, hjje from member where membercode='M-ZK'")),
             QStringLiteral("14|189.68"));
    QCOMPARE(row(QStringLiteral("select spno, lssl from bala order by spno")), QStringLiteral("G1|2|G2|1|G3|1"));
    // Tried again after a lost answer: found, not written twice.
    QVERIFY(again.SaveDocument(kWho, c).ok());
    QCOMPARE(again.saved().djno, QStringLiteral("000001"));
    QCOMPARE(SqlQuery::scalar(QStringLiteral("select count(*) from djm")).toInt(), 1);
    QCOMPARE(row(QStringLiteral("select hjscore from member where membercode='M-ZK'")), QStringLiteral("14"));
    // Goods found by any part of code, name, model, bar code or help code, in any letter case,
    // through the trigram indexes; wildcards typed are plain characters.
    QString code;
    QCOMPARE(DBFun::FindGoods(QStringLiteral("kxt"), code), 1);
    QCOMPARE(code, QStringLiteral("G3"));
    QCOMPARE(DBFun::FindGoods(QStringLiteral("香糖"), code), 1);
    QCOMPARE(DBFun::FindGoods(QStringLiteral("690"), code), 3);
    QCOMPARE(DBFun::FindGoods(QStringLiteral("%"), code), 0);
    QVERIFY(SqlQuery::scalar(QStringLiteral("select count(*) from pg_indexes where indexname like 'ix_goods_trgm_%'"))
                .toInt() == 5);
    // Names sort in Chinese (pinyin) order.
    QStringList names;
    SqlQuery m(QStringLiteral("select membername from member order by membername"));
    for (m.exec(); m.next();)
        names << m.toString(0);
    QCOMPARE(names, (QStringList{"李", "钱", "王", "张", "赵"}));
    // The next sale takes the next id and number.
    QCOMPARE(s.header().djno, QStringLiteral("000002"));
    const SavedSale next = sell({QStringLiteral("G1")}, 10);
    QCOMPARE(next.pid, qint64(2));
    QCOMPARE(next.djno, QStringLiteral("000002"));
}

void TestPostgresShop::datesAreTimestamps()
{
    PgShop shop;
    RetailShop::AddGoodsAndMembers();
    const QString type = QStringLiteral("select data_type from information_schema.columns"
                                        " where table_name=:t and column_name=:c");
    for (const auto &[table, column] : {std::pair{"djm", "djdate"}, {"member", "birthday"}, {"kjq", "edate"}})
        QCOMPARE(SqlQuery::scalar(type, {{QStringLiteral(":t"), table}, {QStringLiteral(":c"), column}}).toString(),
                 QStringLiteral("timestamp without time zone"));
    // Read back as the text a file keeps, to the second, whichever way it is read.
    RetailSale s;
    s.NewDocument(kWho);
    s.AddLine(QStringLiteral("G1"));
    Checkout c(s.header().hjje);
    c.PayCash(10);
    QVERIFY(s.SaveDocument(kWho, c).ok());
    const QString when = s.header().djdate.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QCOMPARE(SqlQuery::scalar(QStringLiteral("select djdate from djm")).toString(), when);
    QSqlQuery list = OpenAll(RetailLists::PastSales(s.header().djdate.date(), s.header().djdate.date()));
    RecordTable t;
    t.load(list);
    QCOMPARE(t.rows(), 1);
    QCOMPARE(t.text(0, QStringLiteral("djdate")), when);
    // A member without a birthday keeps none; one with a birthday keeps the day.
    MemberRow m;
    m.membercode = QStringLiteral("M-NEW");
    m.membername = QStringLiteral("新");
    m.typeno = QStringLiteral("ZK");
    QVERIFY(MemberData::Save(m, EditMode::Add).ok());
    QVERIFY(SqlQuery::scalar(QStringLiteral("select birthday from member where membercode='M-NEW'")).isNull());
    m.birthday = QDate(1990, 2, 28);
    QVERIFY(MemberData::Save(m, EditMode::Modify).ok());
    QCOMPARE(MemberData::Load(QStringLiteral("M-NEW"))->birthday, QDate(1990, 2, 28));
    // Whole days for the cost screen's months.
    QVERIFY(CbFun::RunCostCalculation(QDate(2026, 11, 1), QDate(2026, 11, 30)).ok);
    QSqlQuery months = CbFun::OpenCostPeriods();
    QVERIFY(months.next());
    QCOMPARE(months.value(QStringLiteral("edate")).toString(), QStringLiteral("2026-11-30"));
}

void TestPostgresShop::lostConnectionIsMadeAnew()
{
    PgShop shop;
    RetailShop::AddGoodsAndMembers();
    const QString dbname = ShopLocation::Parse(shop.location()).dbname;
    RetailSale s;
    s.NewDocument(kWho);
    s.AddLine(QStringLiteral("G1"));
    Checkout c(s.header().hjje);
    QVERIFY(c.PayCash(10));
    // The server dropped the till while the cashier was busy: the save connects anew.
    dropOurConnection(dbname);
    const CheckResult saved = s.SaveDocument(kWho, c);
    QVERIFY2(saved.ok(), qPrintable(saved.message));
    QCOMPARE(SqlQuery::scalar(QStringLiteral("select count(*) from djm")).toInt(), 1);
    // A read that meets the dropped connection fails once, in the program's words; the next
    // one works on a new connection.
    dropOurConnection(dbname);
    QVERIFY_THROWS_EXCEPTION(DbError, SqlQuery::scalar(QStringLiteral("select count(*) from djm")));
    QCOMPARE(SqlQuery::scalar(QStringLiteral("select count(*) from djm")).toInt(), 1);
}

void TestPostgresShop::adminCommandsOnTheServer()
{
    PgShop shop;
    RetailShop::AddGoodsAndMembers();
    sell({QStringLiteral("G1"), QStringLiteral("G2")}, 100);
    shop.dm().Disconnect();
    auto admin = [&](const QStringList &args, QString *out = nullptr) {
        QProcess p;
        p.start(QStringLiteral(JXC_ADMIN), args);
        p.waitForFinished(60000);
        if (out)
            *out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        return p.exitCode();
    };
    const QString at = shop.location();
    QString said;
    QCOMPARE(admin({"reorganise", at}, &said), 0);
    QCOMPARE(admin({"cost-calc", at}, &said), 0);
    QVERIFY2(said.contains(QStringLiteral("成本计算成功")), qPrintable(said));
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("spmlb.csv"));
    QCOMPARE(admin({"export", "spmlb", "--from", "2000-01-01", "--to", "2099-12-31", "--format", "csv", "--out", csv,
                    "--db", at}),
             0);
    QFile f(csv);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll().count('\n'), 4); // titles, the two goods and the totals
    // A server's backup is the archive a file shop's is: it restores on either engine.
    QCOMPARE(admin({"backup", at, dir.path()}, &said), 0);
    const QString archive = said.trimmed();
    QVERIFY2(archive.endsWith(QStringLiteral(".bak")), qPrintable(said));
    const QString file = dir.filePath(QStringLiteral("restored.db"));
    QCOMPARE(admin({"init-db", file}), 0);
    QCOMPARE(admin({"restore", file, archive}, &said), 0);
    {
        QSqlDatabase f = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("restored"));
        f.setDatabaseName(file);
        QVERIFY(f.open());
        QSqlQuery q(f);
        QVERIFY(q.exec(QStringLiteral("select count(*), sum(hjje) from djm")) && q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        QCOMPARE(q.value(1).toDouble(), 95.5);
        q.finish();
        f.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("restored"));
    QVERIFY(shop.dm().ConnectDatabase());
    QCOMPARE(SqlQuery::scalar(QStringLiteral("select count(*) from kjq")).toInt(), 1);
    // Work after the backup is undone by restoring it on the server; the next sale numbers on.
    sell({QStringLiteral("G3")}, 10);
    SqlQuery::run(QStringLiteral("update goods set spname='改名' where spno='G1'"));
    shop.dm().Disconnect();
    QCOMPARE(admin({"restore", at, archive}, &said), 0);
    QVERIFY(shop.dm().ConnectDatabase());
    QCOMPARE(SqlQuery::scalar(QStringLiteral("select count(*) from djm")).toInt(), 1);
    QCOMPARE(SqlQuery::scalar(QStringLiteral("select spname from goods where spno='G1'")).toString(),
             QStringLiteral("可乐"));
    QCOMPARE(sell({QStringLiteral("G3")}, 10).djno, QStringLiteral("000002"));
}

void TestPostgresShop::copyBetweenEngines()
{
    PgShop shop;
    RetailShop::AddGoodsAndMembers();
    sell({QStringLiteral("G2"), QStringLiteral("G3")}, 200, QStringLiteral("M-VIP"));
    // Enough goods to go in whole batches and in single rows, with dates, money and text.
    SqlQuery::run(QStringLiteral("insert into goods(spno, spname, lsprice, mm) select 'B'||i, '批量'||i, i/100.0,"
                                 " case when i%7=0 then null else 'x' end from generate_series(1, 2345) i"));
    const QString onServer =
        SqlQuery::scalar(QStringLiteral("select hjscore from member where membercode='M-VIP'")).toString();
    shop.dm().Disconnect();

    // Server → file → a second server database: every table checked on the way.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("shop.db"));
    ShopCopy::Result r = ShopCopy::Copy(shop.location(), file);
    QVERIFY2(r.ok, qPrintable(r.message));
    QVERIFY(r.checked.size() > 20);
    const QString back =
        PgShop::locationOf(QStringLiteral("jxc_copy_") + QString::number(QDateTime::currentMSecsSinceEpoch()));
    r = ShopCopy::Copy(file, back);
    QVERIFY2(r.ok, qPrintable(r.message));
    // A shop with data is never overwritten.
    r = ShopCopy::Copy(file, shop.location());
    QVERIFY(!r.ok);
    QVERIFY2(r.message.startsWith(QStringLiteral("目标数据库已有数据")), qPrintable(r.message));
    r = ShopCopy::Copy(dir.filePath(QStringLiteral("none.db")), back);
    QVERIFY(r.message.startsWith(QStringLiteral("打开源数据库失败")));

    // The copied file is a working shop that goes on numbering where the server stopped.
    {
        TdmMain onFile(file);
        QVERIFY(onFile.ConnectDatabase());
        QCOMPARE(SqlQuery::scalar(QStringLiteral("select hjscore from member where membercode='M-VIP'")).toString(),
                 onServer);
        const SavedSale next = sell({QStringLiteral("G1")}, 20);
        QCOMPARE(next.pid, qint64(2));
        QCOMPARE(next.djno, QStringLiteral("000002"));
    }
    TdmMain onCopy(back);
    QVERIFY(onCopy.ConnectDatabase());
    QCOMPARE(SqlQuery::scalar(QStringLiteral("select count(*) from djd")).toInt(), 2);
    // The server's own ids go on after the copied ones.
    QCOMPARE(sell({QStringLiteral("G1")}, 20).pid, qint64(2));
    onCopy.Disconnect();
    PgShop::Drop(ShopLocation::Parse(back).dbname);
}

// The copy's check: the same rows in another order agree, across engines; one cell changed
// anywhere does not.
void TestPostgresShop::checksumSeesEveryCell()
{
    PgShop shop;
    SqlQuery::run(
        QStringLiteral("insert into brand(brandno, brandname) values('B1', '甲'), ('B2', '乙'), ('B3', null)"));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("shop.db"));
    QVERIFY(Schema::CreateShopDatabase(file, nullptr));
    QCOMPARE(TdmMain::Open(file, QStringLiteral("other")), QString());
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("other")));
    QVERIFY(
        q.exec(QStringLiteral("insert into brand(brandno, brandname) values('B3', null), ('B2', '乙'), ('B1', '甲')")));
    qint64 a = 0, b = 0;
    const QString server = ShopCopy::TableChecksum(TdmMain::connectionName, QStringLiteral("brand"), &a);
    QCOMPARE(ShopCopy::TableChecksum(QStringLiteral("other"), QStringLiteral("brand"), &b), server);
    QCOMPARE(a, 3);
    QCOMPARE(b, 3);
    for (const char *change :
         {"update brand set brandname='乙 ' where brandno='B2'", "update brand set brandname='' where brandno='B3'",
          "update brand set brandno='b1' where brandno='B1'"}) {
        QVERIFY(q.exec(QStringLiteral("savepoint s")));
        QVERIFY(q.exec(QString::fromUtf8(change)));
        QVERIFY2(ShopCopy::TableChecksum(QStringLiteral("other"), QStringLiteral("brand"), &b) != server, change);
        QVERIFY(q.exec(QStringLiteral("rollback to s")));
    }
    q.finish();
    {
        QSqlDatabase other = QSqlDatabase::database(QStringLiteral("other"), false);
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
}

void TestPostgresShop::initialisationStartsAfresh()
{
    PgShop shop;
    RetailShop::AddGoodsAndMembers();
    sell({QStringLiteral("G1")}, 20, QStringLiteral("M-ZK"));
    sell({QStringLiteral("G2")}, 100);
    SqlQuery::run(
        QStringLiteral("insert into kjq(xyear, xmonth, sdate, edate, cbflag) values(2026, 11, null, null, '')"));
    InitData::Choice all;
    all.goods = all.member = true;
    QVERIFY(InitData::Run(all, {Question::ConfirmInit}).ok());
    QCOMPARE(SqlQuery::scalar(QStringLiteral("select count(*) from djm")).toInt(), 0);
    QCOMPARE(SqlQuery::scalar(QStringLiteral("select count(*) from goods")).toInt(), 0);
    // Numbering and the server's own ids start again at 1.
    RetailShop::AddGoodsAndMembers();
    const SavedSale first = sell({QStringLiteral("G3")}, 10);
    QCOMPARE(first.pid, qint64(1));
    QCOMPARE(first.djno, QStringLiteral("000001"));
    SqlQuery::run(
        QStringLiteral("insert into kjq(xyear, xmonth, sdate, edate, cbflag) values(2026, 12, null, null, '')"));
    QCOMPARE(SqlQuery::scalar(QStringLiteral("select pid from kjq")).toInt(), 1);
}

QTEST_GUILESS_MAIN(TestPostgresShop)
#include "tst_PostgresShop.moc"
