// Checkout arithmetic (cash, methods with and without change, shortfalls, returns), the
// methods offered, their keys, and the points a sale earns by amount and by goods.

#include "Checkout.h"
#include "MyFun.h"
#include "RetailShop.h"

#include <QTest>

// Payment methods besides the shop's own (CASH, CARD without a button, BANK without change):
// WX gives change and earns no points; ALI has a key without modifier; NEW was stored
// without a stop flag; OFF is stopped.
static void addMethods()
{
    TestDb::exec(QStringLiteral(
        "insert into sktype(skno, skname, hotkey, shift, xh, btnflag, stopflag, jfflag, zlflag, sysflag) values"
        " ('WX', '微信', 'F5', 'Ctrl', 5, 'T', 'F', 'T', 'F', 'F'),"
        " ('ALI', '支付宝', 'F5', '', 6, 'T', 'F', 'F', 'F', 'F'),"
        " ('NEW', '新方式', '', '', 11, 'T', null, 'F', 'F', 'F'),"
        " ('OFF', '停用', 'F6', '', 4, 'T', 'T', 'F', 'F', 'F')"));
}

// Looks a method up by its code among the buttons loaded from the database and returns a default
// item when none matches, so a stopped method such as OFF, or CASH, which has no button, comes
// back empty.
static TFuncItemObject method(const QString &skno)
{
    for (const FuncButton &b : Checkout::LoadMethodButtons())
        if (b.item.code == skno)
            return b.item;
    return TFuncItemObject();
}

// Steps: "C v" cash box and Enter, "M code v" a method button with its amount, "D row" delete.
// Returns whether the last payment step closed the dialog.
static bool run(Checkout &c, const QString &steps)
{
    // Only payment steps set this, so a trailing "D" step leaves the result of the last payment in
    // place.
    bool closed = false;
    // Steps are split on ';' and then trimmed, so "C 50; C 35.5" yields two steps whose first word
    // is the step kind.
    for (const QString &step : steps.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList w = step.trimmed().split(QLatin1Char(' '));
        if (w[0] == QLatin1String("C"))
            closed = c.PayCash(w[1].toDouble());
        else if (w[0] == QLatin1String("M"))
            closed = c.PayByMethod(method(w[1]), w[2].toDouble());
        else if (w[0] == QLatin1String("D"))
            c.DeleteRow(w[1].toInt());
    }
    return closed;
}

// Renders each payment as "code amount" plus its note when present, joined by "; ". For example,
// WX paying 100 on 85.5 with change gives "WX 100; CASH -14.5 找零".
static QString rowsText(const Checkout &c)
{
    QStringList out;
    for (const Payment &p : c.rows())
        out << p.skno + QLatin1Char(' ') + QString::number(p.skje) +
                   (p.mm.isEmpty() ? QString() : QLatin1Char(' ') + p.mm);
    return out.join(QStringLiteral("; "));
}

class TestCheckout : public QObject {
    Q_OBJECT
private slots:
    void payments_data();
    void payments();
    void methodsOffered();
    void keys();
    void dueFollowsMember();
    void points_data();
    void points();
};

// Each row gives the amount due, the steps, the expected rows, the amount received, the change
// (negative while short) and whether the dialog closed. In "method part, cash rest", ALI 50 and
// then C 40 records the cash row as 35.5, the remainder, while received is 90 and change is 4.5.
// In "second cash replaces", the cash box holds a single amount, so the later 35.5 replaces the
// earlier 50.
void TestCheckout::payments_data()
{
    QTest::addColumn<double>("due");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<double>("received");
    QTest::addColumn<double>("change");
    QTest::addColumn<bool>("closed");
    QTest::newRow("cash with change") << 85.5 << "C 100"
                                      << "CASH 85.5" << 100.0 << 14.5 << true;
    QTest::newRow("cash short") << 85.5 << "C 50"
                                << "CASH 50" << 50.0 << -35.5 << false;
    QTest::newRow("second cash replaces") << 85.5 << "C 50; C 35.5"
                                          << "CASH 35.5" << 35.5 << -50.0 << false;
    QTest::newRow("cash exact") << 85.5 << "C 85.5"
                                << "CASH 85.5" << 85.5 << 0.0 << true;
    QTest::newRow("empty cash box while due") << 85.5 << "C 0"
                                              << "" << 0.0 << -85.5 << false;
    QTest::newRow("method with change") << 85.5 << "M WX 100"
                                        << "WX 100; CASH -14.5 找零" << 100.0 << 14.5 << true;
    QTest::newRow("method without change") << 85.5 << "M BANK 100"
                                           << "BANK 100" << 100.0 << 0.0 << true;
    QTest::newRow("method amount 0") << 85.5 << "M BANK 0"
                                     << "" << 0.0 << -85.5 << false;
    QTest::newRow("method part, cash rest") << 85.5 << "M ALI 50; C 40"
                                            << "ALI 50; CASH 35.5" << 90.0 << 4.5 << true;
    QTest::newRow("sale of 0") << 0.0 << "C 0"
                               << "CASH 0" << 0.0 << 0.0 << true;
    QTest::newRow("return: negative cash") << -20.0 << "C -20"
                                           << "CASH -20" << -20.0 << 0.0 << true;
    QTest::newRow("delete a row") << 85.5 << "M ALI 50; D 0"
                                  << "" << 0.0 << -85.5 << false;
    QTest::newRow("delete on empty list") << 85.5 << "D 0"
                                          << "" << 0.0 << -85.5 << false;
    QTest::newRow("letters or huge in cash box") << 85.5 << "C nan; C inf; C 1e12; M ALI 1e12"
                                                 << "" << 0.0 << -85.5 << false;
}

// Every row starts from a new shop with the extra methods. Before any step, the cash box default
// must equal the amount due, and afterwards covered() must agree with whether the dialog closed.
void TestCheckout::payments()
{
    QFETCH(double, due);
    QFETCH(QString, steps);
    QFETCH(QString, rows);
    QFETCH(double, received);
    QFETCH(double, change);
    QFETCH(bool, closed);
    RetailShop shop;
    addMethods();
    Checkout c(due);
    QCOMPARE(c.cashDefault(), due);
    QCOMPARE(c.cashName(), QStringLiteral("现金"));
    QCOMPARE(run(c, steps), closed);
    QCOMPARE(rowsText(c), rows);
    QCOMPARE(c.received(), received);
    QCOMPARE(c.change(), change);
    QCOMPARE(c.covered(), closed);
}

// Collects the captions in the order the buttons are loaded, so the comparison below checks both
// the order and which methods are left out.
void TestCheckout::methodsOffered()
{
    RetailShop shop;
    addMethods();
    QStringList shown;
    for (const FuncButton &b : Checkout::LoadMethodButtons())
        shown << b.caption;
    // By display order; a method stored without a stop flag is offered, a stopped one is not,
    // and cash (no button: it is the cash box) is not.
    QCOMPARE(shown, QStringList({"银行卡(F2)", "微信(F5Ctrl)", "支付宝(F5)", "新方式"}));
}

// WX and ALI share F5 and differ only in their stored modifier. The shift argument selects between
// them: 2 is Ctrl alone and 255 is no modifier, as the cases below show.
void TestCheckout::keys()
{
    RetailShop shop;
    addMethods();
    const QList<FuncButton> b = Checkout::LoadMethodButtons();
    // Maps a key and modifier to the matched method's code, or to an empty string when
    // FindFuncByKey returns a negative index.
    auto code = [&](int key, int shift) {
        const int i = Checkout::FindFuncByKey(b, key, shift);
        return i < 0 ? QString() : b[i].item.code;
    };
    QCOMPARE(code(Qt::Key_F5, 2), QStringLiteral("WX"));    // Ctrl alone
    QCOMPARE(code(Qt::Key_F5, 255), QStringLiteral("ALI")); // no modifier
    QCOMPARE(code(Qt::Key_F5, 0), QString());               // Shift: nobody
    QCOMPARE(code(Qt::Key_F2, 255), QStringLiteral("BANK"));
    QCOMPARE(code(Qt::Key_F6, 255), QString()); // stopped method
}

// A member chosen during checkout re-prices the sale; the amount due follows, so the
// payments always cover the total that is saved.
void TestCheckout::dueFollowsMember()
{
    // G2 retails at 85.5 and its member price is 80. After setDue, the cash default follows to 80,
    // and paying 100 leaves 20 change.
    RetailShop shop;
    RetailSale s = shop.newSale();
    s.AddLine(QStringLiteral("G2"));
    Checkout c(s.header().hjje);
    QVERIFY(s.ChooseMember(QStringLiteral("M-VIP")).ok());
    c.setDue(s.header().hjje);
    QCOMPARE(c.cashDefault(), 80.0);
    QVERIFY(c.PayCash(100));
    QCOMPARE(c.change(), 20.0);
}

void TestCheckout::points_data()
{
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("goods"); // "spno*sl" or "spno@price" separated by ","
    QTest::addColumn<QString>("steps");
    QTest::addColumn<qint64>("points"); // -1: none computed
    // M-ZK: by amount, 10 per point, price 0.85 of retail.
    QTest::newRow("amount, cash with change") << "M-ZK"
                                              << "G2"
                                              << "C 100" << qint64(7); // 72.68 / 10
    QTest::newRow("amount, method without points") << "M-ZK"
                                                   << "G2"
                                                   << "M WX 40; C 40" << qint64(3); // 32.68 counted
    // The change of a payment that earns no points earns none either (it took none away before).
    QTest::newRow("amount, change of a method without points") << "M-ZK"
                                                               << "G2"
                                                               << "M WX 100" << qint64(0);
    QTest::newRow("amount, capped at total") << "M-ZK"
                                             << "G2"
                                             << "M BANK 200" << qint64(7);
    QTest::newRow("amount, 4.5 to even") << "M-ZK"
                                         << "G1@45"
                                         << "C 45" << qint64(4);
    QTest::newRow("amount, 5.5 to even") << "M-ZK"
                                         << "G1@55"
                                         << "C 55" << qint64(6);
    QTest::newRow("amount, rate 0") << "M-XS"
                                    << "G1"
                                    << "C 7" << qint64(0);
    QTest::newRow("goods, 4.5 to even") << "M-VIP"
                                        << "G1*3"
                                        << "C 24" << qint64(4);
    QTest::newRow("goods, 5.5 to even") << "M-VIP"
                                        << "G1*3,G3*4"
                                        << "C 36" << qint64(6);
    QTest::newRow("goods, return") << "M-VIP"
                                   << "G1*-3"
                                   << "C -24" << qint64(-4);
    QTest::newRow("amount, return") << "M-ZK"
                                    << "G2*-1"
                                    << "C -72.68" << qint64(-7);
    QTest::newRow("no points category") << "M-LS"
                                        << "G1"
                                        << "C 10" << qint64(-1);
    QTest::newRow("category without points rule") << "M-NO"
                                                  << "G1"
                                                  << "C 10" << qint64(-1);
    QTest::newRow("no member") << ""
                               << "G1"
                               << "C 10" << qint64(-1);
}

// Builds the sale from the goods string, pays it through the steps and compares the points. A
// result of -1 stands for an empty optional, meaning no points are computed.
void TestCheckout::points()
{
    QFETCH(QString, member);
    QFETCH(QString, goods);
    QFETCH(QString, steps);
    QFETCH(qint64, points);
    RetailShop shop;
    addMethods();
    RetailSale s = shop.newSale();
    if (!member.isEmpty())
        QVERIFY(s.ChooseMember(member).ok());
    for (const QString &g : goods.split(QLatin1Char(','))) {
        const QStringList at = g.split(QLatin1Char('@'));
        // An entry such as "G1*-3" splits into the code and a signed quantity, and an entry such
        // as "G1@45" splits into the code and a new price.
        const QStringList p = at[0].split(QLatin1Char('*'));
        s.AddLine(p[0]);
        if (at.size() > 1)
            s.ApplyNewPrice(at[1].toDouble());
        if (p.size() > 1) {
            const double sl = p[1].toDouble();
            // The quantity is always applied as a positive number, and a negative sign is
            // expressed by marking the line as a return.
            s.ApplyQuantity(RetailSale::Mode::Line, std::fabs(sl));
            if (sl < 0)
                s.MarkReturn();
        }
    }
    // The checkout is created only after every line is in, so its amount due is the final total.
    Checkout c(s.header().hjje);
    run(c, steps);
    // The payments' point-eligible amount is passed separately from the total, which is how
    // methods that earn nothing reduce the points earned by amount.
    const std::optional<qint64> got =
        RetailSale::SalePoints(s.member(), s.header().hjje, c.pointsEligible(), s.lines());
    QCOMPARE(got.value_or(-1), points);
}

// Runs without a GUI application, since these cases use no widgets.
QTEST_GUILESS_MAIN(TestCheckout)
#include "tst_Checkout.moc"
