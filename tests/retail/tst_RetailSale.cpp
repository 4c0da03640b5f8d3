// The sale at the till without a window: goods entry, the price rules of the member
// categories, line numbers, gifts and returns, the member, and the four line adjustments.

#include "MyFun.h"
#include "RetailShop.h"
#include "TillFunctions.h"

#include <QTest>

// Q_DECLARE_METATYPE is what lets RetailSale::Entry serve as a QTest data column in
// goodsEntry_data and be read back with QFETCH.
Q_DECLARE_METATYPE(RetailSale::Entry)

// A line as "type|sl|zkd|price|je".
static QString lineText(const SaleLine &l)
{
    // Fields are joined in the order opertype, sl, zkd, price, je. QString::number prints 85.5 as
    // "85.5" and 10.0 as "10", which is why the expected strings carry no trailing zeros.
    return QStringList{l.opertype, QString::number(l.sl), QString::number(l.zkd), QString::number(l.price),
                       QString::number(l.je)}
        .join(QLatin1Char('|'));
}

// Lines come out in the sale's order, separated by "; ". An empty sale gives an empty string.
static QString linesText(const RetailSale &s)
{
    QStringList out;
    for (const SaleLine &l : s.lines())
        out << lineText(l);
    return out.join(QStringLiteral("; "));
}

// Each slot builds its own RetailShop and sale. Each _data slot supplies the rows for the slot of
// the same name without _data.
class TestRetailSale : public QObject {
    Q_OBJECT
private slots:
    void priceRules_data();
    void priceRules();
    void goodsEntry_data();
    void goodsEntry();
    void lineNumbersAndTotals();
    void giftAndReturn();
    void memberRepricesAndClears();
    void adjustments_data();
    void adjustments();
    void adjustmentsOnEmptySale();
    void functionButtons();
};

// An empty member means no card is chosen. With a quantity of one, price is also the line amount
// and the header total. In the ZK row, 3.33 × 0.85 = 2.8305 is rounded to 2.83. Unknown goods
// "NOPE" still give a line, priced 0.
void TestRetailSale::priceRules_data()
{
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("spno");
    QTest::addColumn<double>("price1");
    QTest::addColumn<double>("zkd");
    QTest::addColumn<double>("price");
    QTest::newRow("no member: retail price") << ""
                                             << "G1" << 10.0 << 1.0 << 10.0;
    QTest::newRow("ZK: retail times rate, rounded") << "M-ZK"
                                                    << "G3" << 3.33 << 0.85 << 2.83;
    QTest::newRow("VIP: member price") << "M-VIP"
                                       << "G1" << 8.0 << 1.0 << 8.0;
    QTest::newRow("LS: retail price") << "M-LS"
                                      << "G2" << 85.5 << 1.0 << 85.5;
    QTest::newRow("XS: wholesale price") << "M-XS"
                                         << "G1" << 7.0 << 1.0 << 7.0;
    QTest::newRow("no rule: retail price") << "M-NO"
                                           << "G1" << 10.0 << 1.0 << 10.0;
    QTest::newRow("missing goods") << ""
                                   << "NOPE" << 0.0 << 1.0 << 0.0;
}

void TestRetailSale::priceRules()
{
    QFETCH(QString, member);
    QFETCH(QString, spno);
    QFETCH(double, price1);
    QFETCH(double, zkd);
    QFETCH(double, price);
    RetailShop shop;
    RetailSale s = shop.newSale();
    // Only a non-empty card is chosen, so the first and last rows price a sale with no member.
    if (!member.isEmpty())
        QVERIFY(s.ChooseMember(member).ok());
    // The next line reads first() without a size check, so AddLine must leave exactly one line
    // even for an unknown code.
    s.AddLine(spno);
    const SaleLine &l = s.lines().first();
    QCOMPARE(l.sl, 1.0);
    QCOMPARE(l.opertype, LineType::Sale);
    QCOMPARE(l.price1, price1);
    QCOMPARE(l.zkd, zkd);
    QCOMPARE(l.price, price);
    // je equals price because sl is 1, and hjje equals je because this is the only line.
    QCOMPARE(l.je, price);
    QCOMPARE(s.header().hjje, price);
}

// The text is matched against the code (ignoring letter case), the bar code and the help code. One
// match adds a line, several ask for the picker with the text, none gives NoMatch. Blank text
// opens the picker.
void TestRetailSale::goodsEntry_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<RetailSale::Entry>("entry");
    QTest::addColumn<QString>("spno");
    QTest::newRow("code") << "G1" << RetailSale::Entry::Added << "G1";
    QTest::newRow("code in other case") << "g2" << RetailSale::Entry::Added << "G2";
    QTest::newRow("bar code") << "6902" << RetailSale::Entry::Added << "G2";
    QTest::newRow("help code, one match") << "kxt" << RetailSale::Entry::Added << "G3";
    // "69" is also inside every bar code: the exact code wins and no picker opens.
    QTest::newRow("exact code among partial matches") << "69" << RetailSale::Entry::Added << "69";
    // "690" lies inside more than one bar code and is no goods code itself, so nothing is added
    // and the picker is asked for.
    QTest::newRow("several matches") << "690" << RetailSale::Entry::PickWithText << "";
    QTest::newRow("no match") << "zzz" << RetailSale::Entry::NoMatch << "";
    // Text of spaces only counts as empty.
    QTest::newRow("empty: picker") << "  " << RetailSale::Entry::OpenPicker << "";
    // The quote is matched as ordinary characters, so the text simply finds no goods.
    QTest::newRow("quote is plain text") << "x'or'1" << RetailSale::Entry::NoMatch << "";
}

void TestRetailSale::goodsEntry()
{
    QFETCH(QString, text);
    QFETCH(RetailSale::Entry, entry);
    QFETCH(QString, spno);
    RetailShop shop;
    RetailSale s = shop.newSale();
    QCOMPARE(s.EnterGoodsText(text), entry);
    // Only Added rows carry an spno, so an empty spno means the sale must still have no lines.
    QCOMPARE(s.lines().size(), spno.isEmpty() ? 0 : 1);
    if (!spno.isEmpty()) {
        QCOMPARE(s.lines().first().spno, spno);
        // A line added from entered text becomes the current line, index 0.
        QCOMPARE(s.current(), 0);
    }
}

void TestRetailSale::lineNumbersAndTotals()
{
    RetailShop shop;
    // G1's stock row has an opening quantity of 20 with 3 sold, so each G1 line shows kc 20 − 3 =
    // 17.
    TestDb::exec(QStringLiteral("insert into bala(spno, qcsl, lssl) values('G1', 20, 3)"));
    RetailSale s = shop.newSale();
    // The first sale of a fresh shop is numbered "000001" and carries the session's operator name.
    QCOMPARE(s.header().djno, QStringLiteral("000001"));
    QCOMPARE(s.header().psn_dj, shop.session.operName);
    for (int i = 0; i < 3; ++i)
        s.EnterGoodsText(QStringLiteral("G1")); // the same goods again is a further line
    QCOMPARE(s.lines().size(), 3);
    QCOMPARE(s.lines()[2].xh, 3);
    QCOMPARE(s.lines()[0].kc, 17.0);
    QCOMPARE(s.lines()[0].spname, QStringLiteral("可乐"));
    // Three G1 lines at 10.00 give a total of 30.00.
    QCOMPARE(s.header().hjje, 30.0);
    QCOMPARE(s.totalsText(), QStringLiteral("    总数量：3.00  总金额：30.00"));

    // Deleting row 1 of three leaves two rows. The current index stays 1, which is now the last
    // row.
    s.setCurrent(1);
    QVERIFY(s.DeleteLine());
    QCOMPARE(s.current(), 1); // the last line
    s.AddLine(QStringLiteral("G2"));
    // The line counter keeps running from 3 to 4 after a deletion. Contrast this with 146, where
    // emptying the sale starts numbering again at 1.
    QCOMPARE(s.lines().last().xh, 4); // numbers are not reused
    // Two G1 lines and one G2 line: 10 + 10 + 85.5 = 105.5.
    QCOMPARE(s.header().hjje, 105.5);
    // DeleteLine returns false once no line is left, which ends the loop.
    while (s.DeleteLine()) {
    }
    QCOMPARE(s.nextXh(), 1);
    QCOMPARE(s.header().hjje, 0.0);
    // With no line, neither gift nor return can be marked, and checkout is refused with its
    // message.
    QVERIFY(!s.MarkGift());
    QVERIFY(!s.MarkReturn());
    QCOMPARE(s.CheckCanCheckout().message, QStringLiteral("请输入分录"));
}

void TestRetailSale::giftAndReturn()
{
    RetailShop shop;
    RetailSale s = shop.newSale();
    s.AddLine(QStringLiteral("G1"));
    // G1 at 10.00 with quantity 2 and rate 0.5 gives price 5 and amount 10. MarkReturn then makes
    // both quantity and amount negative, -2 and -10, and leaves the rate and price as they are.
    s.ApplyQuantity(RetailSale::Mode::Line, 2);
    s.ApplyDiscountRate(RetailSale::Mode::Line, 0.5);
    QVERIFY(s.MarkReturn());
    QCOMPARE(lineText(s.lines()[0]), QStringLiteral("退货|-2|0.5|5|-10"));
    QVERIFY(s.lines()[0].isNegative());
    // As a gift, the quantity is positive again and the rate stays, but price and amount drop to
    // 0.
    QVERIFY(s.MarkGift());
    QCOMPARE(lineText(s.lines()[0]), QStringLiteral("赠送|2|0.5|0|0"));
    QVERIFY(s.MarkReturn()); // a gift taken back: negative again at the rate's price
    QCOMPARE(lineText(s.lines()[0]), QStringLiteral("退货|-2|0.5|5|-10"));
    // The returned G1 line is the only line, so the total is -10.
    QCOMPARE(s.header().hjje, -10.0);

    // A line sold at 80.00 after 5.50 off (rate 0.94 only rounded) is refunded at 80.00, not
    // at 85.50 × 0.94 = 80.37.
    s.AddLine(QStringLiteral("G2"));
    // 85.5 − 5.5 = 80. The rate 80 / 85.5 = 0.9357 is stored as 0.94, while the price keeps the
    // exact 80.
    QVERIFY(s.ApplyAmountOff(RetailSale::Mode::Line, 5.5).ok());
    QCOMPARE(lineText(s.lines()[1]), QStringLiteral("销售|1|0.94|80|80"));
    QVERIFY(s.MarkReturn());
    QCOMPARE(lineText(s.lines()[1]), QStringLiteral("退货|-1|0.94|80|-80"));
    // An amount off below 0 would raise the price.
    const CheckResult up = s.ApplyAmountOff(RetailSale::Mode::Line, -2);
    QCOMPARE(up.message, QStringLiteral("优惠金额不能小于0"));
    QCOMPARE(s.ApplyAmountOff(RetailSale::Mode::All, -2).message, QStringLiteral("优惠金额不能小于0"));
    QCOMPARE(lineText(s.lines()[1]), QStringLiteral("退货|-1|0.94|80|-80"));
}

void TestRetailSale::memberRepricesAndClears()
{
    RetailShop shop;
    RetailSale s = shop.newSale();
    s.AddLine(QStringLiteral("G1"));
    s.MarkGift();
    s.AddLine(QStringLiteral("G2"));
    s.MarkReturn();
    s.AddLine(QStringLiteral("G3"));
    QVERIFY(s.BeginChooseMember().ok()); // no member yet: no question
    QVERIFY(s.ChooseMember(QStringLiteral("M-VIP")).ok());
    QCOMPARE(s.member().name, QStringLiteral("王"));
    QCOMPARE(s.member().typeName, QStringLiteral("会员价卡"));
    QCOMPARE(s.header().membercode, QStringLiteral("M-VIP"));
    // Every line by the rule, returns included; a gift stays given away. Types and quantities stay.
    QCOMPARE(linesText(s), QStringLiteral("赠送|1|1|0|0; 退货|-1|1|80|-80; 销售|1|1|3|3"));
    // Gift 0, return -80 and G3 at 3 give 0 − 80 + 3 = -77.
    QCOMPARE(s.header().hjje, -77.0);

    // With a member already chosen, BeginChooseMember only asks whether to clear. The clearing
    // happens when it is called again with Question::ClearMember as the answer.
    const CheckResult ask = s.BeginChooseMember();
    QVERIFY(ask.asking());
    QCOMPARE(ask.message, QStringLiteral("本单已选择会员，是否清除？"));
    QCOMPARE(s.member().code, QStringLiteral("M-VIP")); // nothing changes before the answer
    QVERIFY(s.BeginChooseMember({Question::ClearMember}).ok());
    QVERIFY(!s.member().chosen());
    QVERIFY(s.header().membercode.isEmpty());
    // Once cleared, every line goes back to its retail price: the return at -85.5 and G3 at 3.33.
    // The gift stays at 0.
    QCOMPARE(linesText(s), QStringLiteral("赠送|1|1|0|0; 退货|-1|1|85.5|-85.5; 销售|1|1|3.33|3.33"));

    // An unknown card is refused with a message and leaves the sale without a member.
    QCOMPARE(s.ChooseMember(QStringLiteral("NOBODY")).message, QStringLiteral("会员不存在"));
    QVERIFY(!s.member().chosen());
    QVERIFY(s.ChooseMember(QStringLiteral("m-zk")).ok()); // card numbers ignore letter case
    QCOMPARE(s.member().code, QStringLiteral("M-ZK"));
    QCOMPARE(s.member().balance, 15.0);
    QCOMPARE(s.member().jfType, QStringLiteral("JE"));
    QCOMPARE(s.lines()[2].price, 2.83);

    // A retail price of more than two decimals comes back rounded when the member is cleared,
    // as it is priced everywhere else.
    TestDb::exec(QStringLiteral("insert into goods(spno, spname, lsprice) values ('G5', '散称', 1.006)"));
    s.AddLine(QStringLiteral("G5"));
    QVERIFY(s.BeginChooseMember({Question::ClearMember}).ok());
    // 1.006 is rounded to 1.01 for both the price and the amount.
    QCOMPARE(s.lines().last().price, 1.01);
    QCOMPARE(s.lines().last().je, 1.01);
}

// Steps "OP[mode] value" separated by ";": ZK, SL, DIS with a mode digit, PRICE, FREE, BACK,
// CUR row (make a row current), MEM card (choose a member), ADD code (a line, made current).
// The sale starts with G1 (10.00) and G2 (85.50), G1 current.
void TestRetailSale::adjustments_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QString>("message");
    // The two starting lines, unchanged; it is the expected result for every refused row.
    const QString same = QStringLiteral("销售|1|1|10|10; 销售|1|1|85.5|85.5");
    // Going by the row names, mode 1 acts on the current line and mode 2 on every line. Modes 3
    // and 4 do the same on top of the present rate: 0.8 × 0.9 = 0.72, so G1 is 7.2 and G2 is 85.5
    // × 0.72 = 61.56.
    QTest::newRow("rate, line") << "ZK1 0.9"
                                << "销售|1|0.9|9|9; 销售|1|1|85.5|85.5"
                                << "";
    QTest::newRow("rate, all") << "ZK2 0.5"
                               << "销售|1|0.5|5|5; 销售|1|0.5|42.75|42.75"
                               << "";
    QTest::newRow("rate on rate, line") << "ZK1 0.8; ZK3 0.9"
                                        << "销售|1|0.72|7.2|7.2; 销售|1|1|85.5|85.5"
                                        << "";
    QTest::newRow("rate on rate, all") << "ZK2 0.8; ZK4 0.9"
                                       << "销售|1|0.72|7.2|7.2; 销售|1|0.72|61.56|61.56"
                                       << "";
    // M-ZK's rate is 0.85. On G1, 0.85 × 0.9 = 0.765, stored as 0.77 and priced 7.7. G2 keeps the
    // member rate: 85.5 × 0.85 = 72.675, shown as 72.68.
    QTest::newRow("rate on a member's rate") << "MEM M-ZK; ZK3 0.9"
                                             << "销售|1|0.77|7.7|7.7; 销售|1|0.85|72.68|72.68"
                                             << "";
    QTest::newRow("rate 0 accepted") << "ZK1 0"
                                     << "销售|1|0|0|0; 销售|1|1|85.5|85.5"
                                     << "";
    QTest::newRow("rate 1 accepted") << "ZK2 1" << same << "";
    QTest::newRow("rate above 1") << "ZK1 1.2" << same << "折扣值必须在0-1之间";
    QTest::newRow("rate below 0") << "ZK2 -0.1" << same << "折扣值必须在0-1之间";
    QTest::newRow("quantity, line") << "SL1 3"
                                    << "销售|3|1|10|30; 销售|1|1|85.5|85.5"
                                    << "";
    QTest::newRow("quantity 0, all") << "SL2 0"
                                     << "销售|0|1|10|0; 销售|0|1|85.5|0"
                                     << "";
    // Mode 3 multiplies the quantity: 3 × 1.5 = 4.5, for an amount of 45. In the next row, 2 × 0.5
    // brings every quantity back to 1.
    QTest::newRow("times, line") << "SL1 3; SL3 1.5"
                                 << "销售|4.5|1|10|45; 销售|1|1|85.5|85.5"
                                 << "";
    QTest::newRow("times, all") << "SL2 2; SL4 0.5" << same << "";
    QTest::newRow("quantity below 0") << "SL1 -1" << same << "数量值不能小于0";
    QTest::newRow("quantity huge") << "SL1 1e12" << same << "数值超出范围";
    // Setting a positive quantity on a return keeps its type: quantity 2, amount 20.
    QTest::newRow("return stays return") << "BACK; SL1 2"
                                         << "退货|2|1|10|20; 销售|1|1|85.5|85.5"
                                         << "";
    // 10 − 1 = 9 over a list price of 10 gives rate 0.9.
    QTest::newRow("off, line") << "DIS1 1"
                               << "销售|1|0.9|9|9; 销售|1|1|85.5|85.5"
                               << "";
    QTest::newRow("off, line, whole amount") << "CUR 1; DIS1 85.5"
                                             << "销售|1|1|10|10; 销售|1|0|0|0"
                                             << "";
    QTest::newRow("off above line") << "CUR 1; DIS1 100" << same << "优惠金额不能大于单项金额(85.5)";
    // On a line of quantity 0, taking 0 off keeps rate 1 rather than dividing by a zero amount.
    QTest::newRow("off, line of quantity 0") << "SL1 0; DIS1 0"
                                             << "销售|0|1|10|0; 销售|1|1|85.5|85.5"
                                             << "";
    QTest::newRow("off below 0 refused") << "DIS1 -2"
                                         << "销售|1|1|10|10; 销售|1|1|85.5|85.5"
                                         << "优惠金额不能小于0";
    // 95.50 less 19 over a list total of 95.50: one rate of 0.80 on every line.
    QTest::newRow("off, sale") << "DIS2 19"
                               << "销售|1|0.8|8|8; 销售|1|0.8|68.4|68.4"
                               << "";
    QTest::newRow("off above sale") << "DIS2 100" << same << "优惠金额不能大于合计金额(95.5)";
    // With every quantity at 0 the list total is 0, and the whole-sale amount off sets rate 0 on
    // every line.
    QTest::newRow("off, sale, list total 0") << "SL2 0; DIS2 0"
                                             << "销售|0|0|0|0; 销售|0|0|0|0"
                                             << "";
    // The gift's list amount counts in the rate: 85.50 over 95.50 is 0.90.
    QTest::newRow("off, sale, gift gets a price again") << "FREE; DIS2 0"
                                                        << "赠送|1|0.9|9|9; 销售|1|0.9|76.95|76.95"
                                                        << "";
    // A whole-sale rate also prices the gift again, and its type stays gift.
    QTest::newRow("rate, all, gift gets a price again") << "FREE; ZK2 0.5"
                                                        << "赠送|1|0.5|5|5; 销售|1|0.5|42.75|42.75"
                                                        << "";
    // The new rate is the new price over the list price: 12.5 / 10 = 1.25, which is allowed above
    // 1.
    QTest::newRow("new price") << "PRICE 12.5"
                               << "销售|1|1.25|12.5|12.5; 销售|1|1|85.5|85.5"
                               << "";
    QTest::newRow("new price below 0") << "PRICE -1" << same << "价格不能小于0";
    // ADD makes G0 current. Going by the row name, its list price is 0, so PRICE cannot derive a
    // rate and the earlier 0.5 stays.
    QTest::newRow("new price, list price 0 keeps rate") << "ADD G0; ZK1 0.5; PRICE 4" << same + "; 销售|1|0.5|4|4"
                                                        << "";
}

void TestRetailSale::adjustments()
{
    QFETCH(QString, steps);
    QFETCH(QString, lines);
    QFETCH(QString, message);
    RetailShop shop;
    RetailSale s = shop.newSale();
    s.AddLine(QStringLiteral("G1"));
    s.AddLine(QStringLiteral("G2"));
    // G1, the first line, is made current before the steps run.
    s.setCurrent(0);
    QString last;
    for (const QString &step : steps.split(QLatin1Char(';'))) {
        const QStringList w = step.trimmed().split(QLatin1Char(' '));
        const QString op = w[0];
        // A step without a value counts as 0.
        const double v = w.size() > 1 ? w[1].toDouble() : 0;
        // The last character is read as the mode digit. For PRICE, FREE and the other steps the
        // result goes unused.
        const auto mode = static_cast<RetailSale::Mode>(op.right(1).toInt());
        // Steps that set no result leave r default-built. The test needs that default to be ok,
        // otherwise the FREE rows would report a message.
        CheckResult r;
        if (op.startsWith(QLatin1String("ZK")))
            r = s.ApplyDiscountRate(mode, v);
        else if (op.startsWith(QLatin1String("SL")))
            r = s.ApplyQuantity(mode, v);
        else if (op.startsWith(QLatin1String("DIS")))
            r = s.ApplyAmountOff(mode, v);
        else if (op == QLatin1String("PRICE"))
            r = s.ApplyNewPrice(v);
        else if (op == QLatin1String("FREE"))
            s.MarkGift();
        else if (op == QLatin1String("BACK"))
            s.MarkReturn();
        else if (op == QLatin1String("CUR"))
            s.setCurrent(static_cast<int>(v));
        else if (op == QLatin1String("MEM"))
            r = s.ChooseMember(w[1]);
        else if (op == QLatin1String("ADD"))
            s.AddLine(w[1]);
        else
            QFAIL(qPrintable(op));
        // Only the last refusal is kept, and every refusal must put focus on edtInput.
        if (!r.ok()) {
            last = r.message;
            QCOMPARE(r.focusField, QStringLiteral("edtInput"));
        }
    }
    QCOMPARE(linesText(s), lines);
    QCOMPARE(last, message);
    double sum = 0;
    for (const SaleLine &l : s.lines())
        sum += l.je;
    // Whatever the steps did, the header total must equal the sum of the line amounts rounded to
    // two places.
    QCOMPARE(s.header().hjje, MyFun::RoundMoney(2, sum));
}

void TestRetailSale::adjustmentsOnEmptySale()
{
    RetailShop shop;
    RetailSale s = shop.newSale();
    // On an empty sale every adjustment succeeds with nothing to change. Only DeleteLine reports
    // failure.
    QVERIFY(s.ApplyDiscountRate(RetailSale::Mode::All, 0.5).ok());
    QVERIFY(s.ApplyQuantity(RetailSale::Mode::All, 2).ok());
    QVERIFY(s.ApplyAmountOff(RetailSale::Mode::All, 1).ok());
    QVERIFY(s.ApplyNewPrice(1).ok());
    QVERIFY(!s.DeleteLine());
    QVERIFY(s.lines().isEmpty());
}

void TestRetailSale::functionButtons()
{
    RetailShop shop;
    const Session admin{QStringLiteral("001"), QStringLiteral("admin")};
    // For admin, menu 1102 gives 13 buttons, with SAVE first.
    const QList<FuncButton> all = TillFunctions::LoadFuncButtons(1102, admin);
    QCOMPARE(all.size(), 13);
    QCOMPARE(all.first().item.code, TillFunctions::Save);
    // FindFuncByKey returns an index into the list, or -1 when no button has the key, as with F11.
    QCOMPARE(all[TillFunctions::FindFuncByKey(all, Qt::Key_Delete)].item.code, TillFunctions::Del);
    QCOMPARE(all[TillFunctions::FindFuncByKey(all, MyFun::KeyNameToCode(QStringLiteral("*")))].item.code,
             TillFunctions::Sl);
    QCOMPARE(TillFunctions::FindFuncByKey(all, Qt::Key_F11), -1);

    // Another operator sees only what he was granted; a row out of use is never shown.
    TestDb::exec(QStringLiteral("insert into rolelist2(operno, menuid, funcid) values ('002', 1102, 1),"
                                " ('002', 1102, 11), ('002', 1102, 12), ('003', 1102, 2)"));
    // flag=1 puts funcid 12 out of use, so it is left out even where it was granted. The shop
    // session's list comes out as SAVE and DEL only.
    TestDb::exec(QStringLiteral("update menus2 set flag=1 where menuid=1102 and funcid=12"));
    QStringList codes;
    for (const FuncButton &b : TillFunctions::LoadFuncButtons(1102, shop.session))
        codes << b.item.code;
    QCOMPARE(codes, QStringList({"SAVE", "DEL"}));
    // An unknown menu id gives no buttons.
    QVERIFY(TillFunctions::LoadFuncButtons(9999, shop.session).isEmpty());
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, with no widgets.
QTEST_GUILESS_MAIN(TestRetailSale)
#include "tst_RetailSale.moc"
