// Bar codes from label scales at the till: the two seeded layouts, the label's amount as the
// line's amount, a wrong check digit, goods codes with leading zeros, unknown goods, goods
// without a price, a goods' own bar code first, and the rules kept by their screen's checks.

#include "BackupData.h"
#include "CashDrawer.h"
#include "RestoreData.h"
#include "RetailShop.h"
#include "ScaleCodes.h"

#include <QTemporaryDir>
#include <QTest>

// Tests how bar codes printed by label scales become sale lines at the till, and how the scale
// rules that read them are checked and stored. The scans rows feed one code into a new sale and
// compare the kind of entry with the single line's goods code, quantity, price and amount. Other
// slots check that the label's amount holds through member changes, a return and saving. They also
// check that a rule edit is refused on the right field, how quantities are rounded, and that an
// older database or backup gains the rule and drawer tables when opened. RetailSale::Entry is
// registered as a metatype so it can be a QFETCH column.
Q_DECLARE_METATYPE(RetailSale::Entry)

class TestScaleCodes : public QObject {
    Q_OBJECT
private slots:
    void scans_data();
    void scans();
    void labelAmountStands();
    void rules_data();
    void rules();
    void quantityRounding();
    void olderShopGetsTheTables();
    void olderBackupRestores();
};

// Goods for the labels: priced per kilogram, one without a price, and "12" beside "00012".
static void addScaleGoods()
{
    // Both '00012' and '12' exist so that a label's five-digit goods code, kept with its leading
    // zeros, is shown to pick '00012'. '00099' has every price at 0, and B1's own bar code is a
    // full label code.
    TestDb::exec(
        QStringLiteral("insert into goods(spno, spname, spdw, barcode, lsprice, vipprice, xsprice, score) values"
                       " ('00012', '散装糖', 'kg', '', 25, 20, 20, 0),"
                       " ('12', '糖果礼盒', '盒', '', 30, 30, 30, 0),"
                       " ('00077', '牛腱肉', 'kg', '', 199, 180, 180, 0),"
                       " ('00123', '坚果', 'kg', '', 10, 10, 10, 0),"
                       " ('00099', '称重熟食', 'kg', '', 0, 0, 0, 0),"
                       " ('B1', '条码相同的商品', '个', '2100099005004', 3.5, 3.5, 3.5, 0)"));
}

void TestScaleCodes::scans_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<RetailSale::Entry>("entry");
    // Expected line written as goods code, quantity, price and amount joined by '|'; empty when
    // the sale must stay empty.
    QTest::addColumn<QString>("line"); // spno|sl|price|je

    using E = RetailSale::Entry;
    // Read as 21, 00012, 01575, 2: amount 15.75, and the quantity 15.75 / 25 = 0.63.
    QTest::newRow("13 digits: amount, quantity at the retail price")
        << "2100012015752" << E::Added << "00012|0.63|25|15.75";
    // Read as 26, 00012, 01575, 00630, 6: the amount 15.75 and the weight 0.630 come straight from
    // the label.
    QTest::newRow("18 digits: amount and weight") << "260001201575006306" << E::Added << "00012|0.63|25|15.75";
    // 0.050 kg at 199.00 recomputed would be 9.95: the label's 10.00 stands.
    QTest::newRow("weight, amount not recomputed") << "260007701000000502" << E::Added << "00077|0.05|199|10";
    // 10.00 / 199 = 0.050251…, rounded to three decimals gives 0.05.
    QTest::newRow("amount only, quantity to 3 decimals") << "2100077010006" << E::Added << "00077|0.05|199|10";
    // All five value digits (a reader that takes four would give 12.34 or 23.45).
    QTest::newRow("five value digits") << "2100123123452" << E::Added << "00123|12.345|10|123.45";
    // Same code as the first row with its last digit changed from 2 to 3.
    QTest::newRow("wrong check digit") << "2100012015753" << E::BadCheck << "";
    QTest::newRow("18 digits, wrong check digit") << "260001201575006307" << E::BadCheck << "";
    // The layout reads, but no goods has the code 00055.
    QTest::newRow("unknown goods code") << "2100055001002" << E::NoMatch << "";
    // The amount is 0 and so is the price, so the quantity cannot be derived and falls back to 1.
    QTest::newRow("priced 0: quantity 1") << "2100099000009" << E::Added << "00099|1|0|0";
    // Amount 5.00 and weight 0.250 with no stored price: the line's price becomes 5 / 0.25 = 20.
    QTest::newRow("priced 0: the label's weight") << "260009900500002506" << E::Added << "00099|0.25|20|5";
    // The code also reads as a label for '00099', but B1's bar code matches first.
    QTest::newRow("a goods' own bar code first") << "2100099005004" << E::Added << "B1|1|3.5|3.5";
    // Not digits, so the text goes through the ordinary goods search, which finds only '12' by
    // name.
    QTest::newRow("not a label: the usual search") << "糖果" << E::Added << "12|1|30|30";
}

void TestScaleCodes::scans()
{
    QFETCH(QString, code);
    QFETCH(RetailSale::Entry, entry);
    QFETCH(QString, line);
    RetailShop shop;
    addScaleGoods();
    RetailSale s = shop.newSale();
    // A new shop and new goods for every row, so rows do not share lines or totals.
    QCOMPARE(s.EnterGoodsText(code), entry);
    if (line.isEmpty()) {
        QVERIFY(s.isEmpty());
        return;
    }
    QCOMPARE(s.lines().size(), 1);
    const SaleLine &l = s.lines().first();
    QCOMPARE(QStringList({l.spno, QString::number(l.sl), QString::number(l.price), QString::number(l.je)})
                 .join(QLatin1Char('|')),
             line);
    // With one line, the sale total must equal that line's amount.
    QCOMPARE(s.header().hjje, l.je);
}

void TestScaleCodes::labelAmountStands()
{
    RetailShop shop;
    addScaleGoods();
    RetailSale s = shop.newSale();
    QCOMPARE(s.EnterGoodsText(QStringLiteral("260007701000000502")), RetailSale::Entry::Added);
    // A member's price rule does not re-price a label, chosen or cleared.
    QVERIFY(s.ChooseMember(QStringLiteral("M-ZK")).ok());
    QCOMPARE(s.lines().first().je, 10.0);
    QVERIFY(s.BeginChooseMember({Question::ClearMember}).ok());
    QCOMPARE(s.lines().first().je, 10.0);
    // Brought back: the label's amount refunded, not the recomputed 9.95.
    QVERIFY(s.MarkReturn());
    QCOMPARE(s.lines().first().je, -10.0);
    QCOMPARE(s.header().hjje, -10.0);
    // A new quantity is an ordinary line again.
    QVERIFY(s.ApplyQuantity(RetailSale::Mode::Line, 2).ok());
    QCOMPARE(s.lines().first().je, 398.0);

    // The label's amount is what the sale stores.
    RetailSale sale = shop.newSale();
    sale.EnterGoodsText(QStringLiteral("260007701000000502"));
    // Paid with exactly the label total of 10, so the saved row must show 10, not 9.95.
    Checkout c(sale.header().hjje);
    QVERIFY(c.PayCash(10));
    QVERIFY(sale.SaveDocument(shop.session, c).ok());
    // Rows are joined by ',' and columns by ':', so one line gives one 'spno:sl:price:je' string.
    QCOMPARE(TestDb::rows(QStringLiteral("select spno, sl, price, je from djd where pid=:pid"), ",", ":",
                          {{QStringLiteral(":pid"), sale.saved().pid}}),
             QStringLiteral("00077:0.05:199:10"));
}

void TestScaleCodes::rules_data()
{
    // Each change is applied on top of a copy of the first seeded rule, renamed and given prefix
    // 23.
    QTest::addColumn<QString>("change"); // field=value, applied to the 13-digit rule
    QTest::addColumn<QString>("field");  // the refused field; empty when stored

    // 2 prefix digits + 5 code digits + 4 amount digits + 1 check digit = 12, so this one is
    // stored.
    QTest::newRow("a 12-digit layout of our own") << "codelen=12,jelen=4"
                                                  << "";
    QTest::newRow("letters in the prefix") << "prefix=2A"
                                           << "prefix";
    QTest::newRow("goods code over the check digit") << "spnopos=9"
                                                     << "spnopos";
    QTest::newRow("goods code inside the prefix") << "spnopos=2"
                                                  << "spnopos";
    // The refusal lands on spnopos, not jepos.
    QTest::newRow("amount overlaps the goods code") << "jepos=6"
                                                    << "spnopos";
    // A 13-digit layout has no room left for a weight field, so zlpos is refused.
    QTest::newRow("weight past the end") << "valuekind=JEZL"
                                         << "zlpos";
    QTest::newRow("no name") << "rulename="
                             << "rulename";
}

void TestScaleCodes::rules()
{
    QFETCH(QString, change);
    QFETCH(QString, field);
    RetailShop shop;
    const QList<ScaleRule> seeded = ScaleCodes::Rules();
    QCOMPARE(seeded.size(), 2);
    // The seeded order is relied on: prefix 21 with 13 digits first, then prefix 26 with 18 digits
    // reading amount and weight.
    QCOMPARE(seeded.at(0).prefix + QString::number(seeded.at(0).codelen), QStringLiteral("2113"));
    QCOMPARE(seeded.at(1).prefix + QString::number(seeded.at(1).codelen) + seeded.at(1).valuekind,
             QStringLiteral("2618JEZL"));

    ScaleRule r = seeded.at(0);
    r.rulename = QStringLiteral("自编码");
    r.prefix = QStringLiteral("23");
    for (const QString &kv : change.split(QLatin1Char(','))) {
        // section(…, 1) keeps everything after the first '=', so "rulename=" gives an empty name.
        const QString k = kv.section(QLatin1Char('='), 0, 0), v = kv.section(QLatin1Char('='), 1);
        if (k == "codelen")
            r.codelen = v.toInt();
        else if (k == "jelen")
            r.jelen = v.toInt();
        else if (k == "jepos")
            r.jepos = v.toInt();
        else if (k == "spnopos")
            r.spnopos = v.toInt();
        else if (k == "prefix")
            r.prefix = v;
        else if (k == "valuekind")
            r.valuekind = v;
        else if (k == "rulename")
            r.rulename = v;
    }
    // Snapshot taken so that a refused save can be shown to leave the scalerule table untouched.
    const QString before = TestDb::dump({QStringLiteral("scalerule")});
    const CheckResult res = ScaleCodes::Save(r, EditMode::Add);
    QCOMPARE(res.focusField, field);
    if (!field.isEmpty()) {
        QCOMPARE(TestDb::dump({QStringLiteral("scalerule")}), before);
        return;
    }
    QVERIFY(res.ok());
    // The new rule reads its codes at once: 23 + 00012 + 1575 (4 digits of fen) + check.
    addScaleGoods();
    RetailSale s = shop.newSale();
    // 11 digits; the computed check digit makes 12, matching the edited codelen. The amount 1575
    // in fen is 15.75.
    const QString base = QStringLiteral("23000121575");
    const QString code = base + QString::number(ScaleCodes::CheckDigit(base));
    QCOMPARE(s.EnterGoodsText(code), RetailSale::Entry::Added);
    QCOMPARE(s.lines().first().je, 15.75);
    // Stopped, it reads nothing.
    ScaleRule mine = ScaleCodes::Rules().last();
    mine.stopped = true;
    QVERIFY(ScaleCodes::Save(mine, EditMode::Modify).ok());
    ScaleLabel l;
    // With the rule stopped, a code that read a moment ago is no longer a label.
    QCOMPARE(ScaleCodes::Read(code, ScaleCodes::Rules(), &l), ScaleCodes::Reading::NotALabel);
    QVERIFY(ScaleCodes::Delete(mine.ruleid, {Question::ConfirmDelete}).ok());
    // After the delete, the listing called with true is back to the two seeded rules.
    QCOMPARE(ScaleCodes::Rules(true).size(), 2);
}

void TestScaleCodes::quantityRounding()
{
    // Rounded to three decimals.
    QCOMPARE(ScaleCodes::QuantityFor(10, 199), 0.05); // 0.050251…
    QCOMPARE(ScaleCodes::QuantityFor(1.75, 3.5), 0.5);
    QCOMPARE(ScaleCodes::QuantityFor(0.01, 8), 0.001);  // 0.00125
    // 1.0005 rounds up; the next row shows a negative half rounds away from zero.
    QCOMPARE(ScaleCodes::QuantityFor(2.001, 2), 1.001); // 1.0005: the half goes up
    QCOMPARE(ScaleCodes::QuantityFor(-2.001, 2), -1.001);
    // A zero price gives quantity 0 rather than a division.
    QCOMPARE(ScaleCodes::QuantityFor(5, 0), 0.0);
}

void TestScaleCodes::olderShopGetsTheTables()
{
    RetailShop shop;
    // Removes what an older shop lacks: both tables and the two menu entries.
    for (const char *sql : {"drop table scalerule", "drop table drawerlog", "delete from menus where menuid=1412",
                            "delete from menus2 where funccode='DRAWER'"})
        TestDb::exec(QString::fromLatin1(sql));
    // Reconnecting is what adds the missing tables and menu entries back.
    shop.testDb.dm().Disconnect();
    QVERIFY(shop.testDb.dm().ConnectDatabase());
    QCOMPARE(ScaleCodes::Rules().size(), 2);
    QCOMPARE(TestDb::rows(QStringLiteral("select funcname, hotkey from menus2 where funccode='DRAWER'")),
             QStringLiteral("开钱箱:F10"));
    QCOMPARE(TestDb::rows(QStringLiteral("select classname from menus where menuid=1412")),
             QStringLiteral("TfrmScaleRule"));
    CashDrawer::Log(shop.session, CashDrawer::ByKey);
    QCOMPARE(TestDb::value(QStringLiteral("select count(*) from drawerlog")).toInt(), 1);
    // Opened again, nothing is added twice.
    shop.testDb.dm().Disconnect();
    QVERIFY(shop.testDb.dm().ConnectDatabase());
    QCOMPARE(ScaleCodes::Rules().size(), 2);
}

void TestScaleCodes::olderBackupRestores()
{
    // Only a database kept in a file can be backed up and restored this way.
    if (TestDb::onServer())
        QSKIP("an older shop's file is a file's matter");
    RetailShop shop;
    TestDb::exec(QStringLiteral("drop table scalerule"));
    TestDb::exec(QStringLiteral("drop table drawerlog"));
    QTemporaryDir out;
    QString archive;
    // The backup is made from a database without the two tables.
    QVERIFY(BackupData::Backup(out.path(), &archive).ok());
    // Restored, the archive is not refused for the tables it lacks; opened, the shop gets them.
    const CheckResult r = RestoreData::Restore(archive, {Question::ConfirmRestore});
    QVERIFY2(r.ok(), qPrintable(r.message));
    // After the restore, the two seeded rules are back and drawerlog exists but holds no rows.
    QCOMPARE(ScaleCodes::Rules().size(), 2);
    QCOMPARE(TestDb::value(QStringLiteral("select count(*) from drawerlog")).toInt(), 0);
}

// Runs without any widgets, since every check here goes through sales, rules and the database.
QTEST_GUILESS_MAIN(TestScaleCodes)
#include "tst_ScaleCodes.moc"
