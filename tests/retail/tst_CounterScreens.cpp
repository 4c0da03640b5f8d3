// The counter's hardware from the till's screens: a receipt printer that never answers after a
// sale (the sale saved, the till scanning on, the failure in the title band within 3 seconds),
// the drawer key and its log, a scale label with a wrong check digit, 小票设置 with 打印测试,
// the past documents' 打印 on the receipt printer, and the scale rules' screen.

#include "AppSession.h"
#include "Check.h"
#include "DataGrid.h"
#include "DjLs.h"
#include "FakePrinter.h"
#include "LsSet.h"
#include "Messages.h"
#include "ModalHelper.h"
#include "NumberEdit.h"
#include "ReceiptBytes.h"
#include "RecordTable.h"
#include "RetailShop.h"
#include "ScaleCodes.h"
#include "ScaleRule.h"
#include "ThDj.h"
#include "UserInput.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

namespace {

void key(QWidget *w, Qt::Key k, const QString &text = QString())
{
    QTest::sendKeyEvent(QTest::Click, w, k, text, Qt::NoModifier);
}

void scan(TfrmDjLs &w, const QString &code)
{
    Type(w.edtInput, code);
    key(w.edtInput, Qt::Key_Return, QStringLiteral("\r"));
}

// The till's receipt printer: the fake one on 127.0.0.1, receipts after each sale.
void useReceiptPrinter(const FakePrinter &p)
{
    ReceiptSettings s;
    s.link = p.link();
    s.printAfterSale = true;
    s.Save();
}

} // namespace

class TestCounterScreens : public QObject {
    Q_OBJECT
private slots:
    void init() { SetCurrentSession({QStringLiteral("001"), QStringLiteral("admin")}); }
    void silentPrinterAfterSale();
    void drawerKeyAndScaleLabels();
    void settingsAndTestPrint();
    void reprintOnTheReceiptPrinter();
    void scaleRuleScreen();
};

void TestCounterScreens::silentPrinterAfterSale()
{
    RetailShop shop;
    ScriptedMessages msgs;
    FakePrinter printer;
    printer.silent = true;
    useReceiptPrinter(printer);
    TfrmDjLs w;
    QVERIFY(ShowActive(w));
    scan(w, QStringLiteral("G1"));
    QVERIFY(OnNextModal<TfrmCheck>([&] { key(w.edtInput, Qt::Key_Plus, QStringLiteral("+")); },
                                   [&](TfrmCheck *d) {
                                       Retype(d->edtCash, QStringLiteral("20"));
                                       key(d->edtCash, Qt::Key_Return, QStringLiteral("\r"));
                                   }));
    // Saved, and the till takes the next scan at once while the printer is waited for.
    QCOMPARE(TestDb::value(QStringLiteral("select count(*) from djm")).toInt(), 1);
    scan(w, QStringLiteral("G2"));
    QCOMPARE(w.sale().lines().size(), 1);
    // Within 3 seconds the cashier sees why, with no box to dismiss.
    QTRY_VERIFY_WITH_TIMEOUT(w.pnlTitle->text().startsWith(QStringLiteral("小票打印失败(打印机 127.0.0.1:")), 3000);
    QVERIFY(w.pnlTitle->text().endsWith(QStringLiteral("无响应)，单据已保存")));
    QVERIFY(msgs.shown.isEmpty());
    QCOMPARE(w.sale().lines().size(), 1);
    // The sale took cash: the drawer was opened for it and logged.
    QCOMPARE(TestDb::rows(QStringLiteral("select operno, reason, djno from drawerlog")),
             QStringLiteral("001:销售:000001"));
}

void TestCounterScreens::drawerKeyAndScaleLabels()
{
    RetailShop shop;
    ScriptedMessages msgs;
    TestDb::exec(QStringLiteral("insert into goods(spno, spname, lsprice) values ('00012', '散装糖', 25)"));
    TfrmDjLs w;
    QVERIFY(ShowActive(w));
    // With the desktop's printing there is no drawer to open.
    key(w.edtInput, Qt::Key_F10);
    QCOMPARE(msgs.lastText(), QStringLiteral("未设置小票打印机，无法打开钱箱（小票设置）"));
    QCOMPARE(TestDb::value(QStringLiteral("select count(*) from drawerlog")).toInt(), 0);

    FakePrinter printer;
    useReceiptPrinter(printer);
    msgs.clear();
    key(w.edtInput, Qt::Key_F10);
    QTRY_COMPARE(printer.received, PrinterSend::StatusRequest() + QByteArray::fromHex("1b401b700019fa"));
    QVERIFY(msgs.shown.isEmpty());
    QCOMPARE(TestDb::rows(QStringLiteral("select operno, reason from drawerlog")), QStringLiteral("001:开钱箱"));
    QCOMPARE(w.focusWidget(), w.edtInput);

    // A label rings up its amount; one with a wrong check digit is refused.
    scan(w, QStringLiteral("2100012015752"));
    QCOMPARE(w.sale().header().hjje, 15.75);
    // Told in the band, so the next scan is not taken as the answer to a box.
    msgs.clear();
    scan(w, QStringLiteral("2100012015753"));
    QCOMPARE(w.pnlTitle->text(), QStringLiteral("条码校验错误"));
    QVERIFY(msgs.shown.isEmpty());
    QCOMPARE(w.sale().lines().size(), 1);
    QVERIFY(w.edtInput->text().isEmpty());
    scan(w, QStringLiteral("2100012015752"));
    QCOMPARE(w.sale().lines().size(), 2);
}

void TestCounterScreens::settingsAndTestPrint()
{
    RetailShop shop;
    ScriptedMessages msgs;
    FakePrinter printer;
    TfrmLsSet d;
    d.show();
    QVERIFY(d.cbPrinter->isVisibleTo(&d));
    QVERIFY(!d.edtHost->isVisibleTo(&d));
    d.cbLink->setCurrentIndex(d.cbLink->findData(int(PrinterLink::Kind::Network)));
    QVERIFY(!d.cbPrinter->isVisibleTo(&d));
    QVERIFY(d.edtHost->isVisibleTo(&d));
    d.edtHost->setText(QStringLiteral("127.0.0.1"));
    d.edtPort->setValue(printer.server.serverPort());
    d.rb80->setChecked(true);
    d.btnTest->click();
    QTRY_COMPARE_WITH_TIMEOUT(msgs.lastText(), QStringLiteral("打印测试已发送到打印机"), 3000);
    QTRY_VERIFY(printer.received.endsWith(QByteArray::fromHex("1d564200")));
    QVERIFY(printer.received.contains(QByteArray("------------------------------------------------\n")));

    // Kept only with what the way needs.
    d.edtHost->clear();
    d.btnYes->click();
    QCOMPARE(msgs.lastText(), QStringLiteral("请输入打印机地址"));
    QVERIFY(d.isVisible());
    d.edtHost->setText(QStringLiteral("127.0.0.1"));
    d.chkDisplay->setChecked(true);
    d.edtDisplayPort->setText(QStringLiteral("/dev/ttyUSB0"));
    d.btnYes->click();
    const ReceiptSettings s = ReceiptSettings::Load();
    QCOMPARE(s.link.display(), QStringLiteral("tcp://127.0.0.1:%1").arg(printer.server.serverPort()));
    QCOMPARE(s.paperMm, 80);
    QVERIFY(s.openDrawer);
    const DisplaySettings ds = DisplaySettings::Load();
    QVERIFY(ds.enabled);
    QCOMPARE(ds.port, QStringLiteral("/dev/ttyUSB0"));
}

void TestCounterScreens::reprintOnTheReceiptPrinter()
{
    RetailShop shop;
    ScriptedMessages msgs;
    RetailSale s = shop.newSale();
    s.AddLine(QStringLiteral("G1"));
    Checkout c(s.header().hjje);
    QVERIFY(c.PayCash(10));
    QVERIFY(s.SaveDocument(shop.session, c).ok());
    FakePrinter printer;
    useReceiptPrinter(printer);
    TfrmThDj d;
    QVERIFY(ShowActive(d));
    QTRY_VERIFY(d.gridM->table()->rows() > 0);
    key(d.gridM, Qt::Key_F3);
    std::optional<Receipt> r = Receipts::Load(s.saved().pid);
    r->reprint = true;
    QTRY_COMPARE(printer.received, PrinterSend::StatusRequest() + ReceiptBytes::Render(*r, 58));
    QTRY_VERIFY(d.btnPrint->isEnabled());
    QVERIFY(msgs.shown.isEmpty());
}

void TestCounterScreens::scaleRuleScreen()
{
    RetailShop shop;
    ScriptedMessages msgs;
    msgs.answers = {true};
    TfrmScaleRule d;
    QVERIFY(ShowActive(d));
    QCOMPARE(d.qry->rows(), 2);
    QCOMPARE(d.qry->text(1, QStringLiteral("valuekind")), QStringLiteral("JEZL"));
    d.grid->setCurrentRow(1);
    d.btnDel->click();
    QCOMPARE(msgs.lastText(), QStringLiteral("确认要删除吗？"));
    QCOMPARE(d.qry->rows(), 1);
    QCOMPARE(ScaleCodes::Rules().size(), 1);
}

QTEST_MAIN(TestCounterScreens)
#include "tst_CounterScreens.moc"
