// Saving a sale at the till: what each table gets, points and member totals, a failure at
// any step leaving every table and the sale as they were, holding and recalling, returns
// against a past sale, and payment methods.

#include "Checkout.h"
#include "DBFun.h"
#include "Dialect.h"
#include "OtherTill.h"
#include "PayMethodData.h"
#include "RetailLists.h"
#include "RetailShop.h"
#include "ShopLocation.h"
#include "Sql.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

// Every table of the shop, to prove that nothing changed.
static QString dumpAll()
{
    QStringList tables;
    for (const QString &t : TestDb::tables())
        tables << t;
    return TestDb::dump(tables);
}

static QString rows(const QString &sql)
{
    QStringList out;
    QSqlQuery q = OpenList(sql);
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i)
            cells << (q.value(i).isNull() ? QStringLiteral("null") : Dialect::readValue(q.value(i)).toString());
        out << cells.join(QLatin1Char('|'));
    }
    return out.join(QStringLiteral("; "));
}

// What the sale shows: header, member and lines.
static QString saleText(const RetailSale &s)
{
    QString t = s.header().djno + QLatin1Char(' ') + s.header().membercode + QLatin1Char(' ') +
                QString::number(s.header().hjje) + QLatin1Char(' ') + s.member().zkType + s.member().jfType;
    for (const SaleLine &l : s.lines())
        t += QStringLiteral("; %1 %2 %3 %4 %5 %6 %7")
                 .arg(l.xh)
                 .arg(l.spno)
                 .arg(l.sl)
                 .arg(l.price1)
                 .arg(l.zkd)
                 .arg(l.price)
                 .arg(l.je) +
             l.opertype;
    return t;
}

static void addWx()
{
    TestDb::exec(QStringLiteral("insert into sktype(skno, skname, xh, btnflag, stopflag, jfflag, zlflag, sysflag)"
                                " values ('WX', '微信', 5, 'T', 'F', 'T', 'F', 'F')"));
}

class TestRetailSave : public QObject {
    Q_OBJECT
private slots:
    void saveWritesEverything();
    void memberTotals_data();
    void memberTotals();
    void failureChangesNothing_data();
    void failureChangesNothing();
    void lockedDatabase();
    void saveTriedAgainIsNotWrittenTwice();
    void retriedSaleThatDiffersIsRefused_data();
    void retriedSaleThatDiffersIsRefused();
    void holdAndRecall();
    void holdAndRecallFailures();
    void holdingTwiceKeepsOneHeldSale();
    void twoTillsRecallOneHeldSale();
    void returnByDocument();
    void returnTakesBackTheMembersPoints();
    void newPayMethodIsOffered();
};

void TestRetailSave::saveWritesEverything()
{
    RetailShop shop;
    addWx();
    RetailSale s = shop.memberSale();
    QCOMPARE(s.member().code, QStringLiteral("M-ZK"));
    QCOMPARE(s.header().hjje, 89.68);
    Checkout c(s.header().hjje);
    QCOMPARE(s.SaveDocument(shop.session, c).message, QStringLiteral("收款金额不足，请重新结账"));
    QVERIFY(!c.AddPayment(QStringLiteral("WX"), QStringLiteral("微信"), 0, QStringLiteral("T"), QStringLiteral("F")));
    QVERIFY(!c.PayByMethod(
        TFuncItemObject(QStringLiteral("WX"), QStringLiteral("微信"), 0, 255, QStringLiteral("T"), QStringLiteral("F")),
        50));
    QVERIFY(c.PayCash(50));
    Checkout stale(s.header().hjje + 1); // closed on another total
    QVERIFY(stale.PayCash(200));
    QCOMPARE(s.SaveDocument(shop.session, stale).message, QStringLiteral("收款金额不足，请重新结账"));
    QCOMPARE(rows("select count(*) from djm"), QStringLiteral("0"));

    QVERIFY(s.SaveDocument(shop.session, c).ok());
    QCOMPARE(rows("select pid, djtype, djno, psn_dj, hjje, skje, zlje, membercode, score from djm"),
             QStringLiteral("1|203|000001|收银员|89.68|100|10.32|M-ZK|4"));
    QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"))
                .match(rows("select djdate from djm"))
                .hasMatch());
    QCOMPARE(rows("select pid, xh, spno, sl, price1, zkd, price, je, opertype from djd order by xh"),
             QStringLiteral("1|1|G1|2|10|0.85|8.5|17|销售; 1|2|G3|1|3.33|0.85|0|0|赠送;"
                            " 1|3|G2|1|85.5|0.85|72.68|72.68|销售"));
    QCOMPARE(rows("select pid, xh, skno, skname, skje, skcode, mm from djsk order by xh"),
             QStringLiteral("1|1|WX|微信|50|null|null; 1|2|CASH|现金|39.68|null|null"));
    // 39.68 paid in cash earns points (WX does not): 3.968 → 4.
    QCOMPARE(rows("select hjscore, hjje from member where membercode='M-ZK'"), QStringLiteral("14|189.68"));
    QCOMPARE(rows("select spno, lssl from bala order by spno"), QStringLiteral("G1|2; G2|1; G3|1"));
    QCOMPARE(rows("select maxno from djparams where djtype='203'"), QStringLiteral("1"));

    const SavedSale &done = s.saved();
    QCOMPARE(done.pid, qint64(1));
    QCOMPARE(done.djno, QStringLiteral("000001"));
    QCOMPARE(done.points.value_or(-1), qint64(4));
    QCOMPARE(done.summaryText, QStringLiteral("            应收：89.68  实收：100.00  找零：10.32"));
    QCOMPARE(done.pointsText, QStringLiteral("本单积分：4  "));
    // A new empty sale with the next number and no member.
    QVERIFY(s.lines().isEmpty());
    QVERIFY(!s.member().chosen());
    QCOMPARE(s.header().djno, QStringLiteral("000002"));
    QCOMPARE(s.nextXh(), 1);
}

void TestRetailSave::memberTotals_data()
{
    QTest::addColumn<QString>("member");
    QTest::addColumn<bool>("giveBack"); // the line is a return
    QTest::addColumn<QString>("memberRow");
    QTest::addColumn<QString>("score");
    QTest::addColumn<QString>("pointsText");
    QTest::newRow("no points category") << "M-LS" << false << "0|0"
                                        << "null"
                                        << "";
    QTest::newRow("rate 0: no points, total counted") << "M-XS" << false << "0|21"
                                                      << "0"
                                                      << "本单积分：0  ";
    QTest::newRow("by goods") << "M-VIP" << false << "4|24"
                              << "4"
                              << "本单积分：4  ";
    QTest::newRow("return lowers points and total") << "M-VIP" << true << "-4|-24"
                                                    << "-4"
                                                    << "本单积分：-4  ";
    QTest::newRow("no member") << "" << false << ""
                               << "null"
                               << "";
}

void TestRetailSave::memberTotals()
{
    QFETCH(QString, member);
    QFETCH(bool, giveBack);
    QFETCH(QString, memberRow);
    QFETCH(QString, score);
    QFETCH(QString, pointsText);
    RetailShop shop;
    RetailSale s = shop.newSale();
    if (!member.isEmpty())
        QVERIFY(s.ChooseMember(member).ok());
    s.AddLine(QStringLiteral("G1"));
    s.ApplyQuantity(RetailSale::Mode::Line, 3);
    if (giveBack)
        s.MarkReturn();
    Checkout c(s.header().hjje);
    QVERIFY(c.PayCash(c.cashDefault()));
    QVERIFY(s.SaveDocument(shop.session, c).ok());
    if (!member.isEmpty())
        QCOMPARE(rows("select coalesce(hjscore,0), coalesce(hjje,0) from member where membercode='" + member + "'"),
                 memberRow);
    QCOMPARE(rows("select count(*) from member where hjscore<>0 or hjje<>0"),
             QString::number(memberRow.isEmpty() || memberRow == QLatin1String("0|0") ? 1 : 2)); // M-ZK has its own
    QCOMPARE(rows("select score from djm"), score);
    QCOMPARE(rows("select coalesce(membercode,'null') from djm"), member.isEmpty() ? QStringLiteral("null") : member);
    QCOMPARE(s.saved().pointsText, pointsText);
}

void TestRetailSave::failureChangesNothing_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<QString>("condition");
    QTest::newRow("payments") << "before insert on djsk"
                              << "";
    QTest::newRow("member") << "before update on member"
                            << "";
    QTest::newRow("header") << "before insert on djm"
                            << "";
    QTest::newRow("counter") << "before update on djparams"
                             << "";
    QTest::newRow("last line") << "before insert on djd"
                               << "new.spno='G2'";
    QTest::newRow("stock") << "before update on bala"
                           << "";
}

// A fault at any step of the save: every table as before, the sale still on screen, and it
// can be saved once the fault is gone.
void TestRetailSave::failureChangesNothing()
{
    QFETCH(QString, trigger);
    QFETCH(QString, condition);
    RetailShop shop;
    TestDb::exec(QStringLiteral("insert into bala(spno, qcsl, lssl) values('G1', 10, 1), ('G2', 5, 0)"));
    RetailSale s = shop.newSale();
    QVERIFY(s.ChooseMember(QStringLiteral("M-ZK")).ok());
    s.AddLine(QStringLiteral("G1"));
    s.AddLine(QStringLiteral("G2"));
    Checkout c(s.header().hjje);
    QVERIFY(c.PayCash(100));
    TestDb::failWhen(QStringLiteral("fault"), trigger, QStringLiteral("磁盘故障"), condition);
    const QString before = dumpAll();
    const QString sale = saleText(s);

    const CheckResult r = s.SaveDocument(shop.session, c);
    QCOMPARE(r.status, CheckResult::Refused);
    QCOMPARE(r.message, QStringLiteral("保存失败(磁盘故障)"));
    QCOMPARE(r.kind, MsgKind::Refuse);
    QCOMPARE(dumpAll(), before);
    QCOMPARE(saleText(s), sale);
    QCOMPARE(s.member().code, QStringLiteral("M-ZK"));

    TestDb::stopFailing(QStringLiteral("fault"));
    QVERIFY(s.SaveDocument(shop.session, c).ok());
    QCOMPARE(rows("select count(*) from djd"), QStringLiteral("2"));
    QCOMPARE(rows("select lssl from bala where spno='G1'"), QStringLiteral("2"));
}

// Another program holds the database: the save waits, then fails whole.
void TestRetailSave::lockedDatabase()
{
    RetailShop shop;
    RetailSale s = shop.newSale();
    s.AddLine(QStringLiteral("G1"));
    Checkout c(s.header().hjje);
    QVERIFY(c.PayCash(10));
    const QString before = dumpAll();
    {
        // A file is locked whole; on a server another till holds the row of the sales' counter
        // (and the wait is cut short here, each of the save's attempts giving up at once).
        const bool server = TestDb::onServer();
        if (server)
            TestDb::exec(QStringLiteral("set lock_timeout = '100ms'"));
        QSqlDatabase other = server ? ShopLocation::Parse(shop.testDb.dbPath()).addConnection(QStringLiteral("other"))
                                    : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        if (!server)
            other.setDatabaseName(shop.testDb.dbPath());
        QVERIFY(other.open());
        QSqlQuery lock(other);
        QVERIFY(lock.exec(server ? QStringLiteral("begin") : QStringLiteral("begin immediate")));
        if (server)
            QVERIFY(lock.exec(QStringLiteral("select maxno from djparams where djtype='203' for update")));
        const CheckResult r = s.SaveDocument(shop.session, c);
        QVERIFY2(r.message.startsWith(QStringLiteral("保存失败(")) && r.message.endsWith(QLatin1Char(')')),
                 qPrintable(r.message));
        QVERIFY(lock.exec(QStringLiteral("rollback")));
        lock.finish();
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
    QCOMPARE(dumpAll(), before);
    QCOMPARE(s.lines().size(), 1);
}

void TestRetailSave::saveTriedAgainIsNotWrittenTwice()
{
    RetailShop shop;
    RetailSale s = shop.newSale();
    QVERIFY(s.ChooseMember(QStringLiteral("M-ZK")).ok());
    s.AddLine(QStringLiteral("G1"));
    Checkout c(s.header().hjje);
    QVERIFY(c.PayCash(20));
    // The same sale saved twice, as when a till saved, lost the server's answer and tries
    // again: the second finds the first by the sale's own id and writes nothing.
    RetailSale again = s;
    const QString id = s.header().saleid;
    QVERIFY(!id.isEmpty());
    QVERIFY(s.SaveDocument(shop.session, c).ok());
    QCOMPARE(TestDb::value("select saleid from djm").toString(), id);
    const QString after = dumpAll();
    QVERIFY(again.SaveDocument(shop.session, c).ok());
    QCOMPARE(dumpAll(), after);
    QCOMPARE(again.saved().pid, s.saved().pid);
    QCOMPARE(again.saved().djno, s.saved().djno);
    QCOMPARE(again.saved().points, s.saved().points);
    // The next sale has an id of its own.
    QVERIFY(s.header().saleid != id);
    QVERIFY(!s.header().saleid.isEmpty());
}

// A save whose answer was lost, then the sale changed on the screen and saved again: the
// stored sale is not silently taken for the changed one.
void TestRetailSave::retriedSaleThatDiffersIsRefused_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("line added") << "line";
    QTest::newRow("quantity") << "quantity";
    QTest::newRow("member") << "member";
    QTest::newRow("payment") << "payment";
}

void TestRetailSave::retriedSaleThatDiffersIsRefused()
{
    QFETCH(QString, change);
    RetailShop shop;
    TestDb::exec(QStringLiteral("insert into member(membercode, membername, typeno) values ('M-ZK2', '孙', 'ZK')"));
    RetailSale s = shop.newSale();
    QVERIFY(s.ChooseMember(QStringLiteral("M-ZK")).ok());
    s.AddLine(QStringLiteral("G1"));
    Checkout c(s.header().hjje);
    QVERIFY(c.PayCash(20));
    RetailSale again = s; // the till keeps the sale after "保存失败(…)"
    const QString stored = saleText(s);
    QVERIFY(s.SaveDocument(shop.session, c).ok());
    QCOMPARE(saleText(again), stored);

    double cash = 20;
    if (change == QLatin1String("line"))
        again.AddLine(QStringLiteral("G3"));
    else if (change == QLatin1String("quantity"))
        QVERIFY(again.ApplyQuantity(RetailSale::Mode::Line, 2).ok());
    else if (change == QLatin1String("member"))
        QVERIFY(again.ChooseMember(QStringLiteral("M-ZK2")).ok()); // same prices, another card
    else
        cash = 50;
    Checkout c2(again.header().hjje);
    QVERIFY(c2.PayCash(cash));
    const QString after = dumpAll();
    const CheckResult r = again.SaveDocument(shop.session, c2);
    QCOMPARE(r.message, QStringLiteral("该单据已保存(单号%1)，请核对后重新开单").arg(s.saved().djno));
    QCOMPARE(dumpAll(), after); // nothing written, nothing taken from stock
    // The till now shows the stored sale, and prints it.
    QCOMPARE(saleText(again), stored);
    QCOMPARE(again.storedSale(), s.saved().pid);

    // Saved as it is stored, it is the same sale again: nothing written, a new sale starts.
    Checkout c3(again.header().hjje);
    QVERIFY(c3.PayCash(20));
    QVERIFY(again.SaveDocument(shop.session, c3).ok());
    QCOMPARE(dumpAll(), after);
    QCOMPARE(again.saved().pid, s.saved().pid);
    QVERIFY(again.lines().isEmpty());
    QCOMPARE(again.storedSale(), qint64(0));
}

void TestRetailSave::holdAndRecall()
{
    RetailShop shop;
    RetailSale s = shop.newSale();
    QCOMPARE(s.HoldSale(shop.session).message, QStringLiteral("请输入分录"));
    QVERIFY(s.ChooseMember(QStringLiteral("M-VIP")).ok());
    s.AddLine(QStringLiteral("G3"));
    s.AddLine(QStringLiteral("G1"));
    s.ApplyNewPrice(7.5); // a price of its own, kept through holding
    s.AddLine(QStringLiteral("G2"));
    s.MarkReturn();
    s.setCurrent(0);
    s.DeleteLine(); // lines 2 and 3 remain
    QVERIFY(!DBFun::GoodsInUse(QStringLiteral("G1")));

    const CheckResult held = s.HoldSale(shop.session);
    QVERIFY(held.ok());
    QCOMPARE(held.message, QStringLiteral("挂单成功"));
    QVERIFY(s.lines().isEmpty());
    QVERIFY(!s.member().chosen());
    QCOMPARE(rows("select pid, djtype, psn_dj, hjje, membercode, score from djm3"),
             QStringLiteral("1|203|收银员|-72.5|M-VIP|null"));
    QCOMPARE(rows("select xh, spno, sl, price1, zkd, price, je, opertype from djd3 order by xh"),
             QStringLiteral("1|G1|1|8|0.94|7.5|7.5|销售; 2|G2|-1|80|1|80|-80|退货"));
    // Held goods count as in use, so they cannot be deleted while the sale waits.
    QVERIFY(DBFun::GoodsInUse(QStringLiteral("G1")));
    QVERIFY(!DBFun::GoodsInUse(QStringLiteral("G3")));
    QSqlQuery list = OpenAll(RetailLists::HeldSales());
    QVERIFY(list.next());
    QCOMPARE(list.value(0).toLongLong(), qint64(1));
    QSqlQuery heldLines = RetailLists::HeldLines(1);
    QVERIFY(heldLines.next());
    QCOMPARE(heldLines.value(1).toString(), QStringLiteral("可乐"));

    QVERIFY(s.RecallSale(1).ok());
    QCOMPARE(rows("select count(*) from djm3"), QStringLiteral("0"));
    QCOMPARE(rows("select count(*) from djd3"), QStringLiteral("0"));
    QCOMPARE(s.member().code, QStringLiteral("M-VIP"));
    QCOMPARE(s.member().name, QStringLiteral("王"));
    QCOMPARE(s.member().zkType, QStringLiteral("VIP"));
    QCOMPARE(s.lines().size(), 2);
    QCOMPARE(s.lines()[0].xh, 1);
    QCOMPARE(s.lines()[0].price, 7.5); // the held price, not the member price
    QCOMPARE(s.lines()[0].zkd, 0.94);
    QCOMPARE(s.lines()[1].opertype, LineType::Return);
    QCOMPARE(s.lines()[1].spname, QStringLiteral("薯片"));
    QCOMPARE(s.header().hjje, -72.5);
    s.AddLine(QStringLiteral("G3")); // the member's rule for lines added afterwards
    QCOMPARE(s.lines()[2].price, 3.0);
    QCOMPARE(s.lines()[2].xh, 3);
    QCOMPARE(s.RecallSale(1).message, QStringLiteral("请先清空商品"));
}

void TestRetailSave::holdAndRecallFailures()
{
    RetailShop shop;
    RetailSale s = shop.newSale();
    s.AddLine(QStringLiteral("G1"));
    s.AddLine(QStringLiteral("G2"));
    TestDb::failWhen(QStringLiteral("fault"), QStringLiteral("before insert on djd3"), QStringLiteral("磁盘故障"),
                     QStringLiteral("new.xh=2"));
    const QString sale = saleText(s);
    const CheckResult r = s.HoldSale(shop.session);
    QCOMPARE(r.message, QStringLiteral("挂单失败(磁盘故障)"));
    QCOMPARE(rows("select count(*) from djm3"), QStringLiteral("0")); // never half a held sale
    QCOMPARE(saleText(s), sale);

    TestDb::stopFailing(QStringLiteral("fault"));
    QVERIFY(s.HoldSale(shop.session).ok());
    TestDb::failWhen(QStringLiteral("fault"), QStringLiteral("before delete on djm3"), QStringLiteral("磁盘故障"));
    const QString before = dumpAll();
    const qint64 held = TestDb::value(QStringLiteral("select pid from djm3")).toLongLong();
    QCOMPARE(s.RecallSale(held).message, QStringLiteral("取单失败(磁盘故障)"));
    QCOMPARE(dumpAll(), before);  // still held, whole
    QVERIFY(s.lines().isEmpty()); // and not on the screen as well
    TestDb::stopFailing(QStringLiteral("fault"));
    QCOMPARE(s.RecallSale(99).message, QStringLiteral("挂单不存在"));
    QVERIFY(s.RecallSale(held).ok());
    QCOMPARE(s.lines().size(), 2);
}

// Holding a sale whose answer was lost, then holding it again: one held sale, the later one.
void TestRetailSave::holdingTwiceKeepsOneHeldSale()
{
    RetailShop shop;
    RetailSale s = shop.newSale();
    s.AddLine(QStringLiteral("G1"));
    s.AddLine(QStringLiteral("G2"));
    RetailSale again = s;
    QVERIFY(s.HoldSale(shop.session).ok());
    again.AddLine(QStringLiteral("G3")); // and changed on the screen meanwhile
    const CheckResult r = again.HoldSale(shop.session);
    QCOMPARE(r.message, QStringLiteral("挂单成功"));
    QVERIFY(again.lines().isEmpty());
    QCOMPARE(rows("select count(*) from djm3"), QStringLiteral("1"));
    QCOMPARE(rows("select xh, spno from djd3 order by xh"), QStringLiteral("1|G1; 2|G2; 3|G3"));
    // Another sale is held beside it.
    RetailSale other = shop.newSale();
    other.AddLine(QStringLiteral("G1"));
    QVERIFY(other.HoldSale(shop.session).ok());
    QCOMPARE(rows("select count(*) from djm3"), QStringLiteral("2"));
}

// Two tills recall the same held sale at the same moment: one gets it, the other hears that it
// is gone, so the sale is never sold twice.
void TestRetailSave::twoTillsRecallOneHeldSale()
{
    RetailShop shop;
    RetailSale s = shop.newSale();
    s.AddLine(QStringLiteral("G1"));
    s.AddLine(QStringLiteral("G2"));
    QVERIFY(s.HoldSale(shop.session).ok());
    const qint64 held = TestDb::value(QStringLiteral("select pid from djm3")).toLongLong();
    const QVariantMap byPid{{QStringLiteral(":pid"), held}};
    // The other till is taking it (its recall not yet committed) while this one recalls it.
    OtherTill other(shop.testDb.dbPath(), {{QStringLiteral("delete from djd3 where pid=:pid"), byPid},
                                           {QStringLiteral("delete from djm3 where pid=:pid"), byPid}});
    QCOMPARE(other.ready(), QString());
    const CheckResult r = s.RecallSale(held);
    QCOMPARE(other.finish(), QString());
    QCOMPARE(r.message, QStringLiteral("挂单不存在"));
    QVERIFY(s.lines().isEmpty());
    QCOMPARE(rows("select count(*) from djm3"), QStringLiteral("0"));
    QCOMPARE(rows("select count(*) from djd3"), QStringLiteral("0"));
    // Deleting it from the held list now is told as well.
    QVERIFY_THROWS_EXCEPTION(DbError, RetailLists::DeleteHeld(held));
}

void TestRetailSave::returnByDocument()
{
    RetailShop shop;
    RetailSale s = shop.newSale();
    s.AddLine(QStringLiteral("G1"));
    s.ApplyQuantity(RetailSale::Mode::Line, 2);
    s.AddLine(QStringLiteral("G3"));
    s.MarkGift();
    Checkout c(s.header().hjje);
    QVERIFY(c.PayCash(20));
    QVERIFY(s.SaveDocument(shop.session, c).ok());
    const qint64 past = s.saved().pid;
    TestDb::exec(
        QStringLiteral("insert into djm(pid, djtype, djno, djdate) values(7, '203', 'X', '2020-01-01 23:59:59')"));
    QSqlQuery today = OpenAll(RetailLists::PastSales(QDate::currentDate(), QDate::currentDate()));
    QVERIFY(today.next());
    QCOMPARE(today.value(0).toLongLong(), past);
    QVERIFY(!today.next()); // other days are not listed
    TestDb::exec(QStringLiteral("delete from djm where pid=7"));

    s.AddLine(QStringLiteral("G2"));
    QCOMPARE(s.ReturnByDocument(past).message, QStringLiteral("请先清空商品"));
    QCOMPARE(s.lines().size(), 1);
    s.DeleteLine();

    QVERIFY(s.ChooseMember(QStringLiteral("M-VIP")).ok()); // the past prices stand, not the member's
    QVERIFY(s.ReturnByDocument(past).ok());
    QCOMPARE(saleText(s).section(QStringLiteral("; "), 1),
             QStringLiteral("1 G1 -2 10 1 10 -20销售; 2 G3 -1 3.33 1 0 0赠送"));
    QCOMPARE(s.header().hjje, -20.0);
    Checkout back(s.header().hjje);
    QCOMPARE(back.cashDefault(), -20.0);
    QVERIFY(back.PayCash(back.cashDefault()));
    QVERIFY(s.SaveDocument(shop.session, back).ok());
    QCOMPARE(rows("select spno, lssl from bala order by spno"), QStringLiteral("G1|0; G3|0"));
    QCOMPARE(rows("select hjje, skje from djm where pid=2"), QStringLiteral("-20|-20"));
}

// The member of the past sale comes back with its return, so the points its goods earned and the
// amount it added go back too.
void TestRetailSave::returnTakesBackTheMembersPoints()
{
    RetailShop shop;
    const QString before = rows("select hjscore, hjje from member where membercode='M-ZK'");
    RetailSale s = shop.newSale();
    QVERIFY(s.ChooseMember(QStringLiteral("M-ZK")).ok());
    s.AddLine(QStringLiteral("G2")); // 85.50 × 0.85 = 72.68: 7 points
    Checkout c(s.header().hjje);
    QVERIFY(c.PayCash(100));
    QVERIFY(s.SaveDocument(shop.session, c).ok());
    const qint64 past = s.saved().pid;
    QCOMPARE(rows("select hjscore from member where membercode='M-ZK'"), QStringLiteral("17"));

    QVERIFY(!s.member().chosen());
    QVERIFY(s.ReturnByDocument(past).ok());
    QCOMPARE(s.member().code, QStringLiteral("M-ZK"));
    QCOMPARE(s.lines().at(0).price, 72.68); // the price it was sold at, not re-priced
    Checkout back(s.header().hjje);
    QVERIFY(back.PayCash(back.cashDefault()));
    QVERIFY(s.SaveDocument(shop.session, back).ok());
    QCOMPARE(rows("select membercode from djm where pid=" + QString::number(s.saved().pid)), QStringLiteral("M-ZK"));
    QCOMPARE(rows("select hjscore, hjje from member where membercode='M-ZK'"), before);
}

void TestRetailSave::newPayMethodIsOffered()
{
    RetailShop shop;
    PayMethodRow m;
    m.skno = QStringLiteral("WX");
    m.skname = QStringLiteral("微信");
    m.hotkey = QStringLiteral("F2"); // BANK has F2 without modifier
    QCOMPARE(PayMethodData::Save(m, EditMode::Add).message, QStringLiteral("快捷键定义重复"));
    m.shift = QStringLiteral("Ctrl");
    QVERIFY(PayMethodData::Save(m, EditMode::Add).ok());
    QCOMPARE(rows("select stopflag, btnflag, sysflag, xh, jfflag, zlflag from sktype where skno='WX'"),
             QStringLiteral("F|T|F|11|F|F"));
    QCOMPARE(Checkout::LoadMethodButtons().last().item.code, QStringLiteral("WX"));
    QCOMPARE(PayMethodData::Save(m, EditMode::Add).message, QStringLiteral("编码已存在"));
    m.skno.clear();
    QCOMPARE(PayMethodData::Save(m, EditMode::Add).message, QStringLiteral("编码不能为空"));

    QCOMPARE(PayMethodData::Delete(QStringLiteral("CASH")).message, QStringLiteral("系统默认，不允许删除！"));
    TestDb::exec(QStringLiteral("insert into djsk(pid, xh, skno, skje) values(9, 1, 'WX', 1)"));
    QCOMPARE(PayMethodData::Delete(QStringLiteral("WX")).message, QStringLiteral("正在使用，不允许删除！"));
    QVERIFY(PayMethodData::Delete(QStringLiteral("CARD")).asking());
}

QTEST_GUILESS_MAIN(TestRetailSave)
#include "tst_RetailSave.moc"
