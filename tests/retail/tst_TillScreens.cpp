// The till as a cashier uses it: scanning, keys, the member, checkout, holding and recalling,
// a function on a hidden page, and a save the database refuses.
#include "AppSession.h"
#include "ButtonColumn.h"
#include "Check.h"
#include "DataGrid.h"
#include "DjLs.h"
#include "LineDialogs.h"
#include "LsSet.h"
#include "Messages.h"
#include "ModalHelper.h"
#include "NumberEdit.h"
#include "ReceiptPrint.h"
#include "RetailShop.h"
#include "SelGoods.h"
#include "SelMember.h"
#include "SkType.h"
#include "ThDj.h"
#include "UpDj.h"
#include "UserInput.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

namespace {

void key(QWidget *w, Qt::Key k, const QString &text = QString(), Qt::KeyboardModifiers m = Qt::NoModifier)
{
    QTest::sendKeyEvent(QTest::Click, w, k, text, m);
}

// Types a code into the goods box and presses Enter, as a scanner does.
void scan(TfrmDjLs &w, const QString &code)
{
    Type(w.edtInput, code);
    key(w.edtInput, Qt::Key_Return, QStringLiteral("\r"));
}

QStringList lineCodes(const TfrmDjLs &w)
{
    QStringList l;
    for (const SaleLine &s : w.sale().lines())
        l << s.spno + QLatin1Char('x') + QString::number(s.sl);
    return l;
}

qint64 count(const QString &table)
{
    return TestDb::value(QStringLiteral("select count(*) from ") + table).toLongLong();
}

// Picks the member `code` in the member picker the till opens.
void pickMember(TfrmSelMember *d, const QString &code)
{
    d->setSearchText(code);
    QTRY_VERIFY(d->grid->table()->rows() > 0);
    key(d->edt, Qt::Key_Return, QStringLiteral("\r"));
}

} // namespace

class TestTillScreens : public QObject {
    Q_OBJECT
private slots:
    void init() { SetCurrentSession({QStringLiteral("001"), QStringLiteral("admin")}); }
    void scanQuantityMemberAndCash();
    void entryLookupsAndTillCharacters();
    void lineDialogsRefuseAndApply();
    void noChangeMethodAndMemberInCheckout();
    void holdRecallAndHiddenPageKey();
    void failedSaveChangesNothing();
    void retriedSaleShowsTheStoredOne();
    void returnAgainstTodaysSale();
    void paymentMethodsKeysAndCash();
    void receipts();
    void keyboardStaysWithTheTill();
    void emptiedBoxesAndLargeChange();
    void bandsFitAtTheSmallestScreen();
};

void TestTillScreens::scanQuantityMemberAndCash()
{
    RetailShop shop;
    ScriptedMessages msgs;
    TfrmDjLs w;
    w.resize(1024, 700);
    QVERIFY(ShowActive(w));
    QCOMPARE(w.focusWidget(), w.edtInput);

    scan(w, QStringLiteral("6901"));
    scan(w, QStringLiteral("6902"));
    QCOMPARE(lineCodes(w), (QStringList{"G1x1", "G2x1"}));
    QCOMPARE(w.edtInput->text(), QString());
    QCOMPARE(w.pnlTip->text(), QStringLiteral("    总数量：2.00  总金额：95.50"));

    // "*" is the quantity key: the dialog opens and nothing is typed into the goods box.
    QVERIFY(OnNextModal<TfrmNewSl>([&] { key(w.edtInput, Qt::Key_Asterisk, QStringLiteral("*")); },
                                   [](TfrmNewSl *d) {
                                       Retype(d->edtInput, QStringLiteral("3"));
                                       key(d->edtInput, Qt::Key_Return, QStringLiteral("\r")); // to 单项数量F1
                                       QCOMPARE(d->focusWidget(), d->buttons.at(0));
                                       key(d->focusWidget(), Qt::Key_Return, QStringLiteral("\r"));
                                   }));
    QCOMPARE(lineCodes(w), (QStringList{"G1x1", "G2x3"}));
    QCOMPARE(w.edtInput->text(), QString());

    // F2: the member, a discount card at 0.85; every line re-priced.
    QVERIFY(OnNextModal<TfrmSelMember>([&] { key(w.edtInput, Qt::Key_F2); },
                                       [](TfrmSelMember *d) { pickMember(d, QStringLiteral("M-ZK")); }));
    QCOMPARE(w.edtMCode->text(), QStringLiteral("M-ZK"));
    QCOMPARE(w.edtMName->text(), QStringLiteral("张"));
    QCOMPARE(w.sale().lines().at(1).zkd, 0.85);
    QCOMPARE(w.sale().lines().at(0).price, 8.5);
    const double total = w.sale().header().hjje;
    QCOMPARE(total, 8.5 + w.sale().lines().at(1).je);

    // "+" checks out: 300 in cash, Enter closes and the sale is stored.
    QVERIFY(OnNextModal<TfrmCheck>([&] { key(w.edtInput, Qt::Key_Plus, QStringLiteral("+")); },
                                   [&](TfrmCheck *d) {
                                       QCOMPARE(d->lblYs->text(), QString::number(total, 'f', 2));
                                       QCOMPARE(d->edtCash->value(), total);
                                       Retype(d->edtCash, QStringLiteral("300"));
                                       key(d->edtCash, Qt::Key_Return, QStringLiteral("\r"));
                                   }));
    QCOMPARE(msgs.texts(), QStringList());
    QCOMPARE(count("djm"), 1);
    QCOMPARE(count("djd"), 2);
    QCOMPARE(TestDb::value("select skje from djsk where skno='CASH'").toDouble(), total);
    QCOMPARE(TestDb::value("select zlje from djm").toDouble(), 300 - total);
    QVERIFY(w.sale().isEmpty());
    QVERIFY(w.edtMCode->text().isEmpty());
    QVERIFY(w.pnlTip->text().contains(QStringLiteral("找零：") + QString::number(300 - total, 'f', 2)));
    QCOMPARE(w.pnlTip->styleSheet(), QStringLiteral("color: red;"));
    QVERIFY(w.pnlTitle->text().startsWith(QStringLiteral("本单积分：")));
    QCOMPARE(w.focusWidget(), w.edtInput);
}

void TestTillScreens::entryLookupsAndTillCharacters()
{
    RetailShop shop;
    TestDb::exec("insert into goods(spno, spname, barcode, lsprice) values('6901X', '可乐大瓶', '', 12)");
    ScriptedMessages msgs;
    TfrmDjLs w;
    QVERIFY(ShowActive(w));
    // A full barcode is taken at once although another goods' code contains it.
    scan(w, QStringLiteral("6901"));
    QCOMPARE(lineCodes(w), QStringList{"G1x1"});
    // Nothing matches: the word in the band (no box to dismiss), the box emptied, and the next
    // scan straight after it is rung up.
    scan(w, QStringLiteral("zzz"));
    QCOMPARE(msgs.texts(), QStringList());
    QCOMPARE(w.pnlTitle->text(), QStringLiteral("商品不存在"));
    QCOMPARE(w.pnlTitle->styleSheet(), QStringLiteral("color: red;"));
    QCOMPARE(w.edtInput->text(), QString());
    QCOMPARE(w.focusWidget(), w.edtInput);
    scan(w, QStringLiteral("6902"));
    QCOMPARE(lineCodes(w), (QStringList{"G1x1", "G2x1"}));
    w.edtInput->clear();
    key(w.edtInput, Qt::Key_Delete);
    // A name shared by two goods opens the picker with the text.
    QVERIFY(OnNextModal<TfrmSelGoods>([&] { scan(w, QStringLiteral("可乐")); },
                                      [](TfrmSelGoods *d) {
                                          QCOMPARE(d->edt->text(), QStringLiteral("可乐"));
                                          QTRY_COMPARE(d->grid->table()->rows(), 2);
                                          d->grid->setCurrentRow(1);
                                          key(d->edt, Qt::Key_Return, QStringLiteral("\r"));
                                      }));
    QCOMPARE(lineCodes(w).size(), 2);
    // "[" and "]" have no function here and are still never typed.
    Type(w.edtInput, QStringLiteral("A[]B"));
    QCOMPARE(w.edtInput->text(), QStringLiteral("AB"));
    // Delete runs 删除商品 from the goods box; Up moves the current line first.
    w.edtInput->clear();
    key(w.edtInput, Qt::Key_Up);
    QCOMPARE(w.sale().current(), 0);
    key(w.edtInput, Qt::Key_Delete);
    QCOMPARE(lineCodes(w).size(), 1);
    QCOMPARE(w.sale().lines().at(0).xh, 2);
    // Gift (F7) then return (F6) on the same line: green then red, amounts follow.
    key(w.edtInput, Qt::Key_F7);
    QCOMPARE(w.sale().lines().at(0).opertype, LineType::Gift);
    key(w.edtInput, Qt::Key_F6);
    QCOMPARE(w.sale().lines().at(0).opertype, LineType::Return);
    QCOMPARE(w.sale().header().hjje, -w.sale().lines().at(0).price);
}

void TestTillScreens::lineDialogsRefuseAndApply()
{
    RetailShop shop;
    ScriptedMessages msgs;
    TfrmDjLs w;
    QVERIFY(ShowActive(w));
    scan(w, QStringLiteral("G2"));
    scan(w, QStringLiteral("G1"));
    // Discount 1.2 is refused and the dialog stays; 0.5 for every line by F2.
    QVERIFY(OnNextModal<TfrmNewZk>([&] { key(w.edtInput, Qt::Key_F3); },
                                   [&](TfrmNewZk *d) {
                                       Retype(d->edtInput, QStringLiteral("1.2"));
                                       key(d->edtInput, Qt::Key_F1);
                                       QCOMPARE(msgs.lastText(), QStringLiteral("折扣值必须在0-1之间"));
                                       QVERIFY(d->isVisible());
                                       QCOMPARE(d->focusWidget(), d->edtInput);
                                       Retype(d->edtInput, QStringLiteral("0.5"));
                                       key(d->edtInput, Qt::Key_F2);
                                       QVERIFY(!d->isVisible());
                                   }));
    QCOMPARE(w.sale().lines().at(0).price, 42.75);
    QCOMPARE(w.sale().lines().at(1).price, 5.0);
    // Amount off above the current line (G1, 5.00) names the line amount.
    QVERIFY(OnNextModal<TfrmNewDis>([&] { key(w.edtInput, Qt::Key_F4); },
                                    [&](TfrmNewDis *d) {
                                        Retype(d->edtInput, QStringLiteral("6"));
                                        key(d->edtInput, Qt::Key_F1);
                                        QCOMPARE(msgs.lastText(), QStringLiteral("优惠金额不能大于单项金额(5)"));
                                        Retype(d->edtInput, QStringLiteral("1"));
                                        key(d->edtInput, Qt::Key_F1);
                                    }));
    QCOMPARE(w.sale().lines().at(1).je, 4.0);
    // A new price: Enter confirms at once.
    QVERIFY(OnNextModal<TfrmNewPrice>([&] { key(w.edtInput, Qt::Key_F5); },
                                      [&](TfrmNewPrice *d) {
                                          Retype(d->edtInput, QStringLiteral("-1"));
                                          key(d->edtInput, Qt::Key_Return, QStringLiteral("\r"));
                                          QCOMPARE(msgs.lastText(), QStringLiteral("价格不能小于0"));
                                          Retype(d->edtInput, QStringLiteral("9"));
                                          key(d->edtInput, Qt::Key_Return, QStringLiteral("\r"));
                                      }));
    QCOMPARE(w.sale().lines().at(1).price, 9.0);
    QCOMPARE(w.sale().lines().at(1).zkd, 0.9);
    // Esc closes a dialog and changes nothing.
    QVERIFY(OnNextModal<TfrmNewSl>([&] { key(w.edtInput, Qt::Key_Asterisk, QStringLiteral("*")); },
                                   [](TfrmNewSl *d) {
                                       Retype(d->edtInput, QStringLiteral("7"));
                                       key(d->edtInput, Qt::Key_Escape);
                                   }));
    QCOMPARE(lineCodes(w), (QStringList{"G2x1", "G1x1"}));
}

void TestTillScreens::noChangeMethodAndMemberInCheckout()
{
    RetailShop shop;
    ScriptedMessages msgs;
    TfrmDjLs w;
    QVERIFY(ShowActive(w));
    scan(w, QStringLiteral("G2")); // 85.50
    QVERIFY(OnNextModal<TfrmCheck>(
        [&] { key(w.edtInput, Qt::Key_Plus, QStringLiteral("+")); },
        [&](TfrmCheck *d) {
            // "*" chooses a member; the amount due follows the re-priced sale.
            OnNextModal<TfrmSelMember>([&] { key(d->edtCash, Qt::Key_Asterisk, QStringLiteral("*")); },
                                       [](TfrmSelMember *m) { pickMember(m, QStringLiteral("M-VIP")); });
            QCOMPARE(d->lblYs->text(), QStringLiteral("80.00"));
            QCOMPARE(d->edtCash->value(), 80.0);
            // Cash 50 leaves 30 due and the dialog open.
            Retype(d->edtCash, QStringLiteral("50"));
            key(d->edtCash, Qt::Key_Return, QStringLiteral("\r"));
            QVERIFY(d->isVisible());
            QCOMPARE(d->lblZl->text(), QStringLiteral("-30.00"));
            // The bank card (F2, no change) pays 40: no change row.
            OnNextModal<TfrmNewJe>([&] { key(d->edtCash, Qt::Key_F2); },
                                   [](TfrmNewJe *j) {
                                       QCOMPARE(j->lblYsje->text(), QStringLiteral("30.00"));
                                       Retype(j->edtInput, QStringLiteral("40"));
                                       key(j->edtInput, Qt::Key_Return, QStringLiteral("\r"));
                                       key(j->focusWidget(), Qt::Key_Return, QStringLiteral("\r"));
                                   });
        }));
    QCOMPARE(count("djm"), 1);
    QCOMPARE(TestDb::value("select membercode from djm").toString(), QStringLiteral("M-VIP"));
    QCOMPARE(TestDb::value("select count(*) from djsk where mm='找零'").toInt(), 0);
    QCOMPARE(TestDb::value("select skje from djsk where skno='BANK'").toDouble(), 40.0);
    QCOMPARE(TestDb::value("select zlje from djm").toDouble(), 0.0);
}

void TestTillScreens::holdRecallAndHiddenPageKey()
{
    RetailShop shop;
    ScriptedMessages msgs;
    TfrmDjLs w;
    w.resize(1024, 420); // the function column needs two pages
    QVERIFY(ShowActive(w));
    QTRY_VERIFY(w.menu->pageCount() > 1);
    QCOMPARE(w.menu->curPage(), 1);
    scan(w, QStringLiteral("G1"));
    // 清除单据 (F12) sits on the last page and still runs from the first.
    QVERIFY(!w.menu->button(w.menu->count() - 1)->isVisible());
    key(w.edtInput, Qt::Key_F12);
    QVERIFY(w.sale().isEmpty());
    key(w.edtInput, Qt::Key_PageDown);
    QCOMPARE(w.menu->curPage(), 2);

    // Hold a sale with a member, then recall it.
    scan(w, QStringLiteral("G1"));
    scan(w, QStringLiteral("G3"));
    OnNextModal<TfrmSelMember>([&] { key(w.edtInput, Qt::Key_F2); },
                               [](TfrmSelMember *d) { pickMember(d, QStringLiteral("M-VIP")); });
    key(w.edtInput, Qt::Key_F8);
    QCOMPARE(msgs.lastText(), QStringLiteral("挂单成功"));
    QVERIFY(w.sale().isEmpty());
    QVERIFY(w.edtMCode->text().isEmpty());
    QCOMPARE(count("djm3"), 1);
    QVERIFY(OnNextModal<TfrmUpDj>([&] { key(w.edtInput, Qt::Key_F8); },
                                  [](TfrmUpDj *d) {
                                      QCOMPARE(d->gridM->table()->rows(), 1);
                                      QCOMPARE(d->gridD->table()->rows(), 2);
                                      key(d->gridM, Qt::Key_Return, QStringLiteral("\r"));
                                  }));
    QCOMPARE(lineCodes(w), (QStringList{"G1x1", "G3x1"}));
    QCOMPARE(w.sale().lines().at(0).price, 8.0);
    QCOMPARE(w.edtMCode->text(), QStringLiteral("M-VIP"));
    QCOMPARE(count("djm3"), 0);
    QCOMPARE(count("djd3"), 0);
}

void TestTillScreens::failedSaveChangesNothing()
{
    RetailShop shop;
    TestDb::failWhen("refuse_sale", "before insert on djm", "磁盘已满");
    const QStringList tables{"djm", "djd", "djsk", "member", "bala", "djparams"};
    const QString before = TestDb::dump(tables);
    ScriptedMessages msgs;
    TfrmDjLs w;
    QVERIFY(ShowActive(w));
    scan(w, QStringLiteral("G1"));
    scan(w, QStringLiteral("G2"));
    OnNextModal<TfrmSelMember>([&] { key(w.edtInput, Qt::Key_F2); },
                               [](TfrmSelMember *d) { pickMember(d, QStringLiteral("M-ZK")); });
    const double total = w.sale().header().hjje;
    QVERIFY(OnNextModal<TfrmCheck>([&] { key(w.edtInput, Qt::Key_Plus, QStringLiteral("+")); },
                                   [](TfrmCheck *d) { key(d->edtCash, Qt::Key_Return, QStringLiteral("\r")); }));
    QCOMPARE(msgs.shown.size(), 1);
    QVERIFY2(msgs.lastText().startsWith(QStringLiteral("保存失败(")), qPrintable(msgs.lastText()));
    QVERIFY(msgs.lastText().contains(QStringLiteral("磁盘已满")));
    QCOMPARE(TestDb::dump(tables), before);
    QCOMPARE(lineCodes(w), (QStringList{"G1x1", "G2x1"}));
    QCOMPARE(w.sale().header().hjje, total);
    QCOMPARE(w.edtMCode->text(), QStringLiteral("M-ZK"));
    QCOMPARE(w.sale().lines().size(), w.grid->table()->rows());
}

// The till's save reached the shop but its answer was lost; the cashier added a line and
// checks out again: refused, and the till shows and prints the sale as it was stored.
void TestTillScreens::retriedSaleShowsTheStoredOne()
{
    RetailShop shop;
    ReceiptSettings settings;
    settings.printAfterSale = true;
    settings.printer = QStringLiteral("无此打印机");
    settings.Save();
    ScriptedMessages msgs;
    TfrmDjLs w;
    QVERIFY(ShowActive(w));
    scan(w, QStringLiteral("G1"));
    RetailSale lost = w.sale(); // what the lost save stored, under the same sale id
    Checkout c(lost.header().hjje);
    QVERIFY(c.PayCash(10));
    QVERIFY(lost.SaveDocument(shop.session, c).ok());
    const QString stored = TestDb::dump({"djm", "djd", "djsk", "bala"});

    scan(w, QStringLiteral("G2"));
    QVERIFY(OnNextModal<TfrmCheck>([&] { key(w.edtInput, Qt::Key_Plus, QStringLiteral("+")); },
                                   [](TfrmCheck *d) { key(d->edtCash, Qt::Key_Return, QStringLiteral("\r")); }));
    QCOMPARE(msgs.texts(), QStringList{QStringLiteral("该单据已保存(单号000001)，请核对后重新开单")});
    // The stored sale is printed: a failing printer is told in the band, not by a box.
    QTRY_COMPARE(w.pnlTitle->text(), QStringLiteral("小票打印失败(找不到打印机“无此打印机”)，单据已保存"));
    QCOMPARE(TestDb::dump({"djm", "djd", "djsk", "bala"}), stored);
    QCOMPARE(lineCodes(w), QStringList{"G1x1"});
    QCOMPARE(w.grid->table()->rows(), 1);
    QCOMPARE(w.edtDjNo->text(), QStringLiteral("000001"));
}

void TestTillScreens::returnAgainstTodaysSale()
{
    RetailShop shop;
    ScriptedMessages msgs;
    TfrmDjLs w;
    QVERIFY(ShowActive(w));
    scan(w, QStringLiteral("G1"));
    scan(w, QStringLiteral("G1"));
    QVERIFY(OnNextModal<TfrmCheck>([&] { key(w.edtInput, Qt::Key_Plus, QStringLiteral("+")); },
                                   [](TfrmCheck *d) { key(d->edtCash, Qt::Key_Return, QStringLiteral("\r")); }));
    QCOMPARE(count("djm"), 1);
    // F9: today's sale listed with its lines; 整单退货 (F4) loads them negated.
    QVERIFY(OnNextModal<TfrmThDj>([&] { key(w.edtInput, Qt::Key_F9); },
                                  [](TfrmThDj *d) {
                                      QCOMPARE(d->gridM->table()->rows(), 1);
                                      QCOMPARE(d->gridD->table()->rows(), 2);
                                      key(d->gridM, Qt::Key_F4);
                                  }));
    QCOMPARE(lineCodes(w), (QStringList{"G1x-1", "G1x-1"}));
    QCOMPARE(w.sale().header().hjje, -20.0);
    QCOMPARE(w.grid->cellText(0, w.grid->columnOf(QStringLiteral("sl"))), QStringLiteral("-1"));
    // With lines on the sale nothing is loaded.
    OnNextModal<TfrmThDj>([&] { key(w.edtInput, Qt::Key_F9); }, [](TfrmThDj *d) { key(d->gridM, Qt::Key_F4); });
    QCOMPARE(msgs.lastText(), QStringLiteral("请先清空商品"));
    QCOMPARE(w.sale().lines().size(), 2);
    // The refund is paid out in cash: the cash box starts at the negative total.
    QVERIFY(OnNextModal<TfrmCheck>([&] { key(w.edtInput, Qt::Key_Plus, QStringLiteral("+")); },
                                   [](TfrmCheck *d) {
                                       QCOMPARE(d->edtCash->value(), -20.0);
                                       key(d->edtCash, Qt::Key_Return, QStringLiteral("\r"));
                                   }));
    QCOMPARE(count("djm"), 2);
    QCOMPARE(TestDb::value("select sum(sl) from djd").toDouble(), 0.0);
}

void TestTillScreens::paymentMethodsKeysAndCash()
{
    RetailShop shop;
    ScriptedMessages msgs;
    TfrmSkType d;
    QVERIFY(ShowActive(d));
    // Cash keeps no key and cannot be stopped or forbid change.
    d.grid->setCurrentRow(0);
    QCOMPARE(d.edtNo->text(), QStringLiteral("CASH"));
    QVERIFY(!d.cboKey->isEnabled());
    QVERIFY(!d.chkStop->isEnabled());
    QVERIFY(d.chkJf->isEnabled());
    // A new method with Ctrl+F5; a second one with the same key and modifier is refused.
    auto add = [&](const QString &no, const QString &name, const QString &shift) {
        Press(d.btnAppend);
        Type(d.edtNo, no);
        Type(d.edtName, name);
        d.cboShift->setCurrentText(shift);
        emit d.cboShift->activated(d.cboShift->currentIndex());
        d.cboKey->setCurrentText(QStringLiteral("F5"));
        emit d.cboKey->activated(d.cboKey->currentIndex());
        Press(d.btnSave);
    };
    add(QStringLiteral("WX"), QStringLiteral("微信"), QStringLiteral("Ctrl"));
    QCOMPARE(msgs.texts(), QStringList());
    add(QStringLiteral("ZFB"), QStringLiteral("支付宝"), QStringLiteral("Ctrl"));
    QCOMPARE(msgs.lastText(), QStringLiteral("快捷键定义重复"));
    QCOMPARE(d.focusWidget(), d.cboKey);
    d.cboShift->setCurrentText(QString());
    emit d.cboShift->activated(0);
    Press(d.btnSave);
    QCOMPARE(msgs.shown.size(), 1);
    // Offered at checkout at once, the key needing exactly its modifier.
    TfrmCheck c(10);
    const int wx = c.menu->findByKey(Qt::Key_F5, 2);
    QVERIFY(wx >= 0);
    QCOMPARE(c.menu->item(wx).code, QStringLiteral("WX"));
    QCOMPARE(c.menu->caption(wx), QStringLiteral("微信(F5Ctrl)"));
    QCOMPARE(c.menu->item(c.menu->findByKey(Qt::Key_F5, 255)).code, QStringLiteral("ZFB"));
    QCOMPARE(c.menu->findByKey(Qt::Key_F5, 0), -1);
}

void TestTillScreens::receipts()
{
    RetailShop shop;
    ScriptedMessages msgs;
    TfrmDjLs w;
    QVERIFY(ShowActive(w));

    // 小票设置: 80 mm, print after each sale on a printer this machine does not have.
    QVERIFY(OnNextModal<TfrmLsSet>([&] { w.btnReceiptSet->click(); },
                                   [](TfrmLsSet *d) {
                                       QVERIFY(d->rb58->isChecked());
                                       QVERIFY(!d->chkAuto->isChecked());
                                       d->rb80->setChecked(true);
                                       d->chkAuto->setChecked(true);
                                       d->btnYes->click();
                                   }));
    ReceiptSettings s = ReceiptSettings::Load();
    QCOMPARE(s.paperMm, 80);
    QVERIFY(s.printAfterSale);
    s.printer = QStringLiteral("无此打印机");
    s.Save();
    QCOMPARE(w.focusWidget(), w.edtInput);

    scan(w, QStringLiteral("G1"));
    // "/" at checkout previews the receipt and types nothing into the cash box.
    QVERIFY(OnNextModal<TfrmCheck>([&] { key(w.edtInput, Qt::Key_Plus, QStringLiteral("+")); },
                                   [&](TfrmCheck *d) {
                                       QVERIFY(d->btnPreview->isEnabled());
                                       const QString typed = d->edtCash->text();
                                       QVERIFY(OnNextModal<QPrintPreviewDialog>(
                                           [&] { key(d->edtCash, Qt::Key_Slash, QStringLiteral("/")); },
                                           [](QPrintPreviewDialog *p) { p->reject(); }));
                                       QCOMPARE(d->edtCash->text(), typed);
                                       key(d->edtCash, Qt::Key_Return, QStringLiteral("\r"));
                                   }));
    // The sale is stored whatever the printer does; the cashier is told the receipt failed, in
    // the title band (no box to swallow the next scan).
    QCOMPARE(count("djm"), 1);
    QCOMPARE(w.pnlTitle->text(), QStringLiteral("小票打印失败(找不到打印机“无此打印机”)，单据已保存"));
    QVERIFY(w.sale().isEmpty());

    // 重新打印[F3] in the past documents previews the stored sale's receipt.
    QVERIFY(
        OnNextModal<TfrmThDj>([&] { key(w.edtInput, Qt::Key_F9); },
                              [](TfrmThDj *d) {
                                  QVERIFY(d->btnPrint->isEnabled());
                                  QVERIFY(OnNextModal<QPrintPreviewDialog>(
                                      [&] { key(d->gridM, Qt::Key_F3); }, [](QPrintPreviewDialog *p) { p->reject(); }));
                                  d->reject();
                              }));

    // Printed as a PDF, the page is as wide as the roll.
    const std::optional<Receipt> r = Receipts::Load(1);
    QVERIFY(r);
    QTemporaryDir dir;
    for (const int paper : {58, 80}) {
        const QString file = dir.filePath(QStringLiteral("r%1.pdf").arg(paper));
        QString why;
        QVERIFY2(ReceiptPrint::PrintToPdf(*r, paper, file, &why), qPrintable(why));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ")).match(QString::fromLatin1(f.readAll()));
        QVERIFY(m.hasMatch());
        QVERIFY2(qAbs(m.captured(1).toDouble() - paper / 25.4 * 72) < 1, qPrintable(m.captured(1)));
    }
}


// Keys typed where the keyboard is, as a scanner and a cashier do: not into a chosen widget.
static void typeAtFocus(const QString &text)
{
    for (const QChar c : text) {
        QWidget *w = QApplication::focusWidget();
        QVERIFY(w);
        QTest::keyClick(w, c.toLatin1());
    }
}

static void enterAtFocus()
{
    QWidget *w = QApplication::focusWidget();
    QVERIFY(w);
    QTest::keyClick(w, Qt::Key_Return);
}

void TestTillScreens::keyboardStaysWithTheTill()
{
    RetailShop shop;
    ScriptedMessages msgs;
    TfrmDjLs w;
    w.resize(1024, 700);
    QVERIFY(ShowActive(w));
    // A card payment of the exact amount: the amount dialog and checkout close together, and
    // the next scan goes to the goods box without a click.
    scan(w, QStringLiteral("6902"));
    QVERIFY(OnNextModal<TfrmCheck>([&] { key(w.edtInput, Qt::Key_Plus, QStringLiteral("+")); },
                                   [](TfrmCheck *d) {
                                       OnNextModal<TfrmNewJe>([&] { key(d->edtCash, Qt::Key_F2); },
                                                              [](TfrmNewJe *j) {
                                                                  Retype(j->edtInput, QStringLiteral("85.5"));
                                                                  key(j->edtInput, Qt::Key_Return, QStringLiteral("\r"));
                                                                  key(j->focusWidget(), Qt::Key_Return,
                                                                      QStringLiteral("\r"));
                                                              });
                                   }));
    QCOMPARE(count("djm"), 1);
    QTRY_COMPARE(QApplication::focusWidget(), w.edtInput);
    QCOMPARE(QApplication::activeWindow(), w.window());
    typeAtFocus(QStringLiteral("6901"));
    enterAtFocus();
    QCOMPARE(lineCodes(w), QStringList{"G1x1"});

    // Del at checkout removes the payment just made, not the cash before it.
    QVERIFY(OnNextModal<TfrmCheck>([&] { key(w.edtInput, Qt::Key_Plus, QStringLiteral("+")); },
                                   [](TfrmCheck *d) {
                                       Retype(d->edtCash, QStringLiteral("4"));
                                       key(d->edtCash, Qt::Key_Return, QStringLiteral("\r"));
                                       OnNextModal<TfrmNewJe>([&] { key(d->edtCash, Qt::Key_F2); },
                                                              [](TfrmNewJe *j) {
                                                                  Retype(j->edtInput, QStringLiteral("3"));
                                                                  key(j->edtInput, Qt::Key_Return, QStringLiteral("\r"));
                                                                  key(j->focusWidget(), Qt::Key_Return,
                                                                      QStringLiteral("\r"));
                                                              });
                                       QCOMPARE(d->grid->table()->rows(), 2);
                                       QCOMPARE(d->grid->currentRow(), 1);
                                       key(d->edtCash, Qt::Key_Delete);
                                       QCOMPARE(d->grid->table()->rows(), 1);
                                       QCOMPARE(d->grid->cellText(0, 0), QStringLiteral("现金"));
                                       d->reject();
                                   }));
    QTRY_COMPARE(QApplication::focusWidget(), w.edtInput);

    // Every function button shows its key.
    for (int i = 0; i < w.menu->count(); ++i)
        if (w.menu->item(i).code == QLatin1String("SAVE")) {
            auto *hint = w.menu->button(i)->findChild<QLabel *>(QStringLiteral("lblKey"));
            QVERIFY(hint);
            QCOMPARE(hint->text(), QStringLiteral("+"));
        }
}

void TestTillScreens::emptiedBoxesAndLargeChange()
{
    RetailShop shop;
    ScriptedMessages msgs;
    TfrmDjLs w;
    QVERIFY(ShowActive(w));
    scan(w, QStringLiteral("G2"));
    // An emptied box is refused with the dialog's own words; the line keeps its price.
    struct Case {
        Qt::Key key;
        QString text;
        QString message;
    };
    for (const Case &c : {Case{Qt::Key_F3, QString(), QStringLiteral("请输入折扣值")},
                          Case{Qt::Key_Asterisk, QStringLiteral("*"), QStringLiteral("请输入数量值")},
                          Case{Qt::Key_F5, QString(), QStringLiteral("请输入新价格")},
                          Case{Qt::Key_F4, QString(), QStringLiteral("请输入优惠金额")}}) {
        msgs.clear();
        QVERIFY(OnNextModal<TfrmLineAdjust>([&] { key(w.edtInput, c.key, c.text); },
                                            [&](TfrmLineAdjust *d) {
                                                d->edtInput->clear();
                                                d->buttons.first()->click();
                                                QCOMPARE(msgs.lastText(), c.message);
                                                QVERIFY(d->isVisible());
                                                d->reject();
                                            }));
        QCOMPARE(w.sale().lines().at(0).je, 85.5);
    }

    // Cash of 5,000 for 85.50: the cashier is asked; No keeps checkout open and stores nothing.
    msgs.answers = {false, true};
    QVERIFY(OnNextModal<TfrmCheck>([&] { key(w.edtInput, Qt::Key_Plus, QStringLiteral("+")); },
                                   [&](TfrmCheck *d) {
                                       Retype(d->edtCash, QStringLiteral("5000"));
                                       key(d->edtCash, Qt::Key_Return, QStringLiteral("\r"));
                                       QCOMPARE(msgs.lastText(), QStringLiteral("找零金额较大，是否确认？"));
                                       QVERIFY(d->isVisible());
                                       QCOMPARE(count("djm"), 0);
                                       Retype(d->edtCash, QStringLiteral("5000"));
                                       key(d->edtCash, Qt::Key_Return, QStringLiteral("\r"));
                                   }));
    QCOMPARE(count("djm"), 1);
    QCOMPARE(TestDb::value("select zlje from djm").toDouble(), 4914.5);
}

// The till at the width its page has at 1024×768 with the navigation panel open (819 of 1024).
void TestTillScreens::bandsFitAtTheSmallestScreen()
{
    RetailShop shop;
    TestDb::exec("insert into goods(spno, spname, spmodal, spdw, lsprice) values('BIG', '特大号商品名称很长很长', "
                 "'XL-2000', '台', 99999999.99)");
    ScriptedMessages msgs;
    TfrmDjLs w;
    w.resize(819, 640);
    QVERIFY(ShowActive(w));
    scan(w, QStringLiteral("BIG"));
    auto fits = [](QLabel *l) {
        return QFontMetrics(l->font()).horizontalAdvance(l->text()) <= l->contentsRect().width();
    };
    QVERIFY(fits(w.pnlTip));
    QCOMPARE(w.grid->horizontalScrollBar()->maximum(), 0);
    QVERIFY(OnNextModal<TfrmCheck>([&] { key(w.edtInput, Qt::Key_Plus, QStringLiteral("+")); },
                                   [](TfrmCheck *d) {
                                       Retype(d->edtCash, QStringLiteral("99999999.99"));
                                       key(d->edtCash, Qt::Key_Return, QStringLiteral("\r"));
                                   }));
    QVERIFY(w.pnlTip->text().contains(QStringLiteral("找零：0.00")));
    QVERIFY2(fits(w.pnlTip), qPrintable(w.pnlTip->text()));

    // A member who earns no points: the title band is empty after the sale; one who earns
    // them: the points, right-aligned.
    for (const QString &card : {QStringLiteral("M-LS"), QStringLiteral("M-ZK")}) {
        scan(w, QStringLiteral("G1"));
        OnNextModal<TfrmSelMember>([&] { key(w.edtInput, Qt::Key_F2); },
                                   [&](TfrmSelMember *d) { pickMember(d, card); });
        QVERIFY(OnNextModal<TfrmCheck>([&] { key(w.edtInput, Qt::Key_Plus, QStringLiteral("+")); },
                                       [](TfrmCheck *d) { key(d->edtCash, Qt::Key_Return, QStringLiteral("\r")); }));
        if (card == QLatin1String("M-LS")) {
            QCOMPARE(w.pnlTitle->text(), QString());
        } else {
            QVERIFY(w.pnlTitle->text().startsWith(QStringLiteral("本单积分：")));
            QVERIFY(w.pnlTitle->alignment() & Qt::AlignRight);
        }
    }

    // The receipt printed from its preview keeps the roll's page, whatever paper the print
    // dialog chose.
    const std::optional<Receipt> r = Receipts::Load(1);
    QVERIFY(r);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("preview.pdf"));
    QVERIFY(OnNextModal<QPrintPreviewDialog>(
        [&] { ReceiptPrint::Preview(&w, *r, ReceiptSettings::Load()); },
        [&](QPrintPreviewDialog *p) {
            auto *print = p->findChild<QAction *>(QStringLiteral("actPrint"));
            QVERIFY(print);
            QCOMPARE(print->shortcut(), QKeySequence(QKeySequence::Print));
            auto *button = p->findChild<QWidget *>(QStringLiteral("btnPrint"));
            QVERIFY(button);
            p->resize(1000, 700);
            QTRY_VERIFY(button->isVisible());
            QPrinter *pr = p->printer();
            pr->setOutputFormat(QPrinter::PdfFormat);
            pr->setOutputFileName(file);
            pr->setPageSize(QPageSize(QPageSize::Letter));
            emit p->paintRequested(pr);
            p->reject();
        }));
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ")).match(QString::fromLatin1(f.readAll()));
    QVERIFY(m.hasMatch());
    QVERIFY2(qAbs(m.captured(1).toDouble() - 58 / 25.4 * 72) < 1, qPrintable(m.captured(1)));
}

QTEST_MAIN(TestTillScreens)
#include "tst_TillScreens.moc"
