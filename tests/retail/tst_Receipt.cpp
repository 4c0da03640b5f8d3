// The customer's receipt: the same text from the sale at checkout and from the stored sale,
// laid out for 58 mm and 80 mm rolls with Chinese characters two columns wide, the cash handed
// over with its change, and the till's receipt settings.

#include "Checkout.h"
#include "IniFile.h"
#include "Receipt.h"
#include "RetailShop.h"
#include "ShopName.h"

#include <QTest>

namespace {

// Builds one stored payment row from a method code, a method name, an amount and an optional mark;
// handedOver_data's overpaid-card row uses the mark 找零 on its negative cash row.
Payment row(const QString &skno, const QString &name, double je, const QString &mm = QString())
{
    Payment p;
    p.skno = skno;
    p.skname = name;
    p.skje = je;
    p.mm = mm;
    return p;
}

// Joins HandedOver's result as "name amount, name amount" so a data row can state it as one
// string; QString::number drops trailing zeros, so 50.0 reads "50".
QString handed(const QList<ReceiptPayment> &l)
{
    QStringList out;
    for (const ReceiptPayment &p : l)
        out << p.name + QLatin1Char(' ') + QString::number(p.amount);
    return out.join(QStringLiteral(", "));
}

} // namespace

class TestReceipt : public QObject {
    Q_OBJECT
private slots:
    void storedSaleReadsAsAtCheckout();
    void layoutFitsTheRoll();
    void handedOver_data();
    void handedOver();
    void unknownSaleAndDeletedGoods();
    void settings();
};

void TestReceipt::storedSaleReadsAsAtCheckout()
{
    RetailShop shop;
    ShopName::Save(QStringLiteral("幸福超市"));
    RetailSale s = shop.memberSale();
    QCOMPARE(s.member().code, QStringLiteral("M-ZK"));
    Checkout c(s.header().hjje);
    // The call is expected to report false: 50 by card leaves 89.68 − 50 = 39.68 still due, which
    // the preview below shows as 待收.
    QVERIFY(!c.PayByMethod(
        TFuncItemObject(QStringLiteral("BANK"), QStringLiteral("银行卡"), 0, 255, QString(), QStringLiteral("F")), 50));
    // Previewed halfway: what is still due, not a negative change.
    QVERIFY(Receipts::Layout(Receipts::Preview(s, c, shop.session), 58)
                .contains(QStringLiteral("待收：                     39.68")));
    // Cash of 50 brings the handed total to 100, so the change is 100 − 89.68 = 10.32, as the 找零
    // row below shows.
    QVERIFY(c.PayCash(50));

    // Laid out before SaveDocument, so the comparison after Load shows that the stored sale
    // reproduces what the checkout showed.
    const QStringList atCheckout = Receipts::Layout(Receipts::Preview(s, c, shop.session), 58);
    QVERIFY(s.SaveDocument(shop.session, c).ok());
    const std::optional<Receipt> stored = Receipts::Load(s.saved().pid);
    QVERIFY(stored);
    QCOMPARE(Receipts::Layout(*stored, 58), atCheckout);

    // The time is read from the stored receipt because the sale is saved at run time.
    const QString date = stored->time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // A 58 mm roll gives 32 columns and each Chinese character takes two, so "数量合计：" is 10 columns
    // and 21 spaces put the "4" in column 32.
    const QStringList expected{
        QStringLiteral("            幸福超市"),
        QStringLiteral("            零售小票"),
        QStringLiteral("单号：000001"),
        QStringLiteral("时间：") + date,
        QStringLiteral("收银员：收银员"),
        QStringLiteral("--------------------------------"),
        QStringLiteral("商品名称"),
        QStringLiteral("      数量      单价        金额"),
        QStringLiteral("--------------------------------"),
        QStringLiteral("可乐"),
        QStringLiteral("         2      8.50       17.00"),
        QStringLiteral("[赠送]口香糖"),
        QStringLiteral("         1      0.00        0.00"),
        QStringLiteral("薯片"),
        QStringLiteral("         1     72.68       72.68"),
        QStringLiteral("--------------------------------"),
        QStringLiteral("数量合计：                     4"),
        QStringLiteral("合计金额：                 89.68"),
        QStringLiteral("银行卡：                   50.00"),
        QStringLiteral("现金：                     50.00"),
        QStringLiteral("实收：                    100.00"),
        QStringLiteral("找零：                     10.32"),
        QStringLiteral("--------------------------------"),
        QStringLiteral("会员卡号：                  M-ZK"),
        QStringLiteral("本单积分：                     9"), // both methods earn: 89.68 / 10
        QStringLiteral("--------------------------------"),
        QStringLiteral("     谢谢惠顾，欢迎再次光临"),
    };
    QCOMPARE(atCheckout, expected);

    // Printed again from the past documents: marked, otherwise the same.
    Receipt again = *stored;
    again.reprint = true;
    const QStringList reprinted = Receipts::Layout(again, 58);
    // Index 2 is the row just after the shop name and the title, so the mark is inserted; mid(3)
    // against mid(2) shows every later row moved down by exactly one.
    QCOMPARE(reprinted.at(2), QStringLiteral("            （重打）"));
    QCOMPARE(reprinted.mid(3), expected.mid(2));
}

void TestReceipt::layoutFitsTheRoll()
{
    Receipt r;
    r.djno = QStringLiteral("LS000123");
    r.time = QDateTime(QDate(2026, 12, 13), QTime(9, 5, 7));
    r.operName = QStringLiteral("张三");
    // The first name has 16 characters, 32 columns: a full 58 mm row, and twice the 16-column name
    // column of an 80 mm row.
    r.lines << ReceiptLine{QStringLiteral("特级初榨橄榄油礼盒装五百毫升两瓶"), QStringLiteral("销售"), 1.5, 128.8,
                           193.2}
            << ReceiptLine{QStringLiteral("Cola 330ml"), QStringLiteral("退货"), -2, 3.5, -7};
    // 193.2 + (−7) = 186.2, so 200 handed over gives 200 − 186.2 = 13.8 change.
    r.total = 186.2;
    r.payments << ReceiptPayment{QStringLiteral("现金"), 200};
    r.received = 200;
    r.change = 13.8;

    // 58 mm maps to 32 columns and 80 mm to 48, and every laid-out row must fit that width as
    // TextWidth counts it.
    for (const int paper : {58, 80}) {
        const QStringList lines = Receipts::Layout(r, paper);
        const int width = paper == 58 ? 32 : 48;
        QCOMPARE(Receipts::Columns(paper), width);
        for (const QString &l : lines)
            QVERIFY2(Receipts::TextWidth(l) <= width, qPrintable(QString::number(paper) + QLatin1Char(' ') + l));
        // No shop name: the receipt's own title; no member: no member lines.
        QCOMPARE(lines.first().trimmed(), QStringLiteral("零售小票"));
        QVERIFY(lines.filter(QStringLiteral("会员")).isEmpty());
        QVERIFY(lines.contains(QStringLiteral("时间：2026-12-13 09:05:07")));
    }
    // 80 mm: name and numbers on one line, the long name continued under it.
    const QStringList wide = Receipts::Layout(r, 80);
    QVERIFY(wide.contains(QStringLiteral("商品名称              数量      单价        金额")));
    // On 80 mm the name takes the first 16 columns and the numbers the other 32 (10 + 10 + 12 =
    // 32), so 16 + 32 = 48; the name breaks after 礼, its 16th column.
    QVERIFY(wide.contains(QStringLiteral("特级初榨橄榄油礼       1.5    128.80      193.20")));
    QVERIFY(wide.contains(QStringLiteral("盒装五百毫升两瓶")));
    // A return gets the prefix [退货], while the sale line gets none; "[退货]Cola 330ml" is 2 + 4 + 10
    // = 16 columns, so it fills the name column exactly.
    QVERIFY(wide.contains(QStringLiteral("[退货]Cola 330ml        -2      3.50       -7.00")));
    // 58 mm: the long name wraps at the roll's width, the numbers under it.
    const QStringList narrow = Receipts::Layout(r, 58);
    QVERIFY(narrow.contains(QStringLiteral("特级初榨橄榄油礼盒装五百毫升两瓶")));
    // The numbers row alone is 32 columns, the whole 58 mm width: 10 for the quantity, 10 for the
    // price and 12 for the amount.
    QVERIFY(narrow.contains(QStringLiteral("       1.5    128.80      193.20")));

    // Two columns for each Chinese character and for the full-width colon, one for the space and
    // for each of the five ASCII characters: 12 in all.
    QCOMPARE(Receipts::TextWidth(QStringLiteral("可乐 330ml：")), 2 + 2 + 1 + 5 + 2);
}

void TestReceipt::handedOver_data()
{
    QTest::addColumn<QList<Payment>>("rows");
    QTest::addColumn<double>("change");
    QTest::addColumn<QString>("expected");
    const QString cash = QStringLiteral("CASH"), xj = QStringLiteral("现金");
    // 37.5 kept plus 12.5 change means 50 in cash was handed over.
    QTest::newRow("cash with change: kept 37.5 of 50") << QList<Payment>{row(cash, xj, 37.5)} << 12.5 << "现金 50";
    QTest::newRow("exact cash") << QList<Payment>{row(cash, xj, 20)} << 0.0 << "现金 20";
    // The −5 cash row marked 找零 is change given back from the card's 30, so no cash was handed
    // over and only the card is listed.
    QTest::newRow("card overpaid, change in cash")
        << QList<Payment>{row(QStringLiteral("CARD"), QStringLiteral("储值卡"), 30), row(cash, xj, -5, "找零")} << 5.0
        << "储值卡 30";
    // 15 cash kept plus 5 change means 20 cash handed over; the card's 10 is listed unchanged.
    QTest::newRow("card, then cash with change")
        << QList<Payment>{row(QStringLiteral("BANK"), QStringLiteral("银行卡"), 10), row(cash, xj, 15)} << 5.0
        << "银行卡 10, 现金 20";
}

void TestReceipt::handedOver()
{
    QFETCH(QList<Payment>, rows);
    QFETCH(double, change);
    QFETCH(QString, expected);
    QCOMPARE(handed(Receipts::HandedOver(rows, change)), expected);
}

void TestReceipt::unknownSaleAndDeletedGoods()
{
    RetailShop shop;
    // A fresh shop has no sale with pid 1, so Load returns an empty optional rather than a blank
    // receipt.
    QVERIFY(!Receipts::Load(1));
    RetailSale s = shop.newSale();
    s.AddLine(QStringLiteral("G1"));
    Checkout c(s.header().hjje);
    QVERIFY(c.PayCash(10));
    QVERIFY(s.SaveDocument(shop.session, c).ok());
    // With the goods row gone, the line's name falls back to the goods code G1 and the sale still
    // loads.
    TestDb::exec(QStringLiteral("delete from goods where spno='G1'"));
    const std::optional<Receipt> r = Receipts::Load(s.saved().pid);
    QVERIFY(r);
    QCOMPARE(r->lines.size(), 1);
    QCOMPARE(r->lines.first().name, QStringLiteral("G1"));
    // This sale has no member, so it earns no points.
    QVERIFY(!r->points);
    // A held sale is not a stored sale.
    TestDb::exec(QStringLiteral("update djm set djtype='101'"));
    // The update rewrites every djm row's type, and for the same pid Load now finds nothing.
    QVERIFY(!Receipts::Load(s.saved().pid));
}

void TestReceipt::settings()
{
    TestDb db;
    // A fresh database gives the defaults: 58 mm, no printing after a sale and no printer named.
    ReceiptSettings s = ReceiptSettings::Load();
    QCOMPARE(s.paperMm, 58);
    QVERIFY(!s.printAfterSale);
    QVERIFY(s.printer.isEmpty());
    s.paperMm = 80;
    s.printAfterSale = true;
    s.printer = QStringLiteral("前台 热敏");
    // Save then Load keeps all three fields, including a printer name that holds a space and
    // Chinese characters.
    s.Save();
    const ReceiptSettings back = ReceiptSettings::Load();
    QCOMPARE(back.paperMm, 80);
    QVERIFY(back.printAfterSale);
    QCOMPARE(back.printer, QStringLiteral("前台 热敏"));
    // A width the till does not know prints on 58 mm.
    WriteIniString(QStringLiteral("Receipt"), QStringLiteral("Paper"), QStringLiteral("70"));
    // 70 is neither 58 nor 80, so Load falls back to 58.
    QCOMPARE(ReceiptSettings::Load().paperMm, 58);
}

QTEST_GUILESS_MAIN(TestReceipt)
#include "tst_Receipt.moc"
