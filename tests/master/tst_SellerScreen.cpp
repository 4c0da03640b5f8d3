// The vendor file and the vendor dialog: category tree and list, the add loop inside the
// dialog, refusals in order, the duplicate-name question, closing with unsaved changes,
// deleting, and the category editor's changes reaching the tree.
#include "AppSession.h"
#include "CategoryTree.h"
#include "DataGrid.h"
#include "Messages.h"
#include "ModalHelper.h"
#include "PickerEdit.h"
#include "RecordTable.h"
#include "ScreenRegistry.h"
#include "Seller.h"
#include "SellerMdy.h"
#include "Session.h"
#include "TestDb.h"
#include "UserInput.h"

#include <QPushButton>
#include <QtTest>

namespace {

// Categories "01", its child "0101" and "02". S1 (phone 123) is in "0101" and S2 is in "02". No
// vendor sits directly in "01".
void arrangeShop()
{
    for (const auto &[code, name] :
         QList<QPair<QString, QString>>{{"01", "饮料供应"}, {"0101", "本地"}, {"02", "食品供应"}})
        TestDb::exec("insert into sellertype(typeno, typename) values(:c, :n)", {{":c", code}, {":n", name}});
    TestDb::exec("insert into seller(sellerno, sellername, typeno, phone) values('S1', '华润', '0101', '123')");
    TestDb::exec("insert into seller(sellerno, sellername, typeno) values('S2', '康师傅', '02')");
}

// The vendor codes in the screen's query, in the order the screen holds them.
QStringList listed(const TfrmSeller &w)
{
    QStringList codes;
    for (int r = 0; r < w.qrySeller->rows(); ++r)
        codes << w.qrySeller->text(r, "sellerno");
    return codes;
}

int sellerCount()
{
    return TestDb::value("select count(*) from seller").toInt();
}

// Opens the vendor file and selects the category node with `code`. An empty code selects the root,
// which lists every vendor.
struct VendorFile {
    TfrmSeller w;
    explicit VendorFile(const QString &code)
    {
        w.show();
        w.tv->SelectCode(code);
    }
};

} // namespace

class TestSellerScreen : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs init before each test function, so every screen starts under the same current
    // session, as admin.
    void init() { SetCurrentSession({QStringLiteral("001"), QStringLiteral("admin")}); }

    void treeAndListByPrefix()
    {
        TestDb db;
        arrangeShop();
        TfrmSeller w;
        w.show();
        // On opening, the first category "01" is selected. Its list holds S1, which belongs to the
        // child "0101".
        QCOMPARE(w.tv->currentCode(), QStringLiteral("01"));
        QCOMPARE(listed(w), QStringList{"S1"});
        // The category column shows the vendor's own category, "0101", not the selected "01".
        QCOMPARE(w.grid->cellText(0, w.grid->columnOf("typename")), QStringLiteral("本地"));
        w.tv->SelectCode(QString());
        QCOMPARE(listed(w), QStringList({"S1", "S2"}));
    }

    // Adding needs a selected category below the root. Modify and delete need a current vendor
    // row.
    void refusedWithoutCategoryOrRow_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("message");
        QTest::newRow("add on the root") << ""
                                         << "btnAppend"
                                         << "请选择具体类别";
        QTest::newRow("modify, empty list") << "0101"
                                            << "btnMdy"
                                            << "请选择厂商";
        QTest::newRow("delete, empty list") << "0101"
                                            << "btnDel"
                                            << "请选择厂商";
    }
    void refusedWithoutCategoryOrRow()
    {
        QFETCH(QString, category);
        QFETCH(QString, button);
        QFETCH(QString, message);
        TestDb db;
        arrangeShop();
        // Empties "0101", so selecting it leaves the list without a current row for modify or
        // delete.
        TestDb::exec("delete from seller where typeno='0101'");
        VendorFile f(category);
        ScriptedMessages msgs;
        Press(f.w.findChild<QPushButton *>(button));
        QCOMPARE(msgs.texts(), QStringList{message});
        // Each refusal is shown as an information box, not as a question.
        QCOMPARE(msgs.shown[0].icon, MsgIcon::Information);
    }

    // The add dialog stays open after each save so that more vendors can be added. The vendor
    // file's list is refreshed once the dialog closes.
    void addLoopInsideTheDialog()
    {
        TestDb db;
        arrangeShop();
        VendorFile f("0101");
        ScriptedMessages msgs;
        // OnNextModal presses the add button and runs the second lambda on the TfrmSellerMdy
        // dialog it opens.
        OnNextModal<TfrmSellerMdy>([&] { Press(f.w.btnAppend); },
                                   [&msgs](TfrmSellerMdy *d) {
                                       QCOMPARE(d->windowTitle(), QStringLiteral("添加厂商信息"));
                                       // A new row in the selected category, buttons as for an inserted row.
                                       QCOMPARE(d->edtType->text(), QStringLiteral("[0101]本地"));
                                       QVERIFY(!d->btnAdd->isEnabled());
                                       QVERIFY(d->btnSave->isEnabled() && d->btnCancel->isEnabled());
                                       Type(d->edtSellerno, "S3");
                                       Type(d->edtSellername, "统一");
                                       // A quote, a percent sign and a backslash. The query at 276
                                       // shows the account is stored verbatim.
                                       Type(d->edtAccno, "6222'%\\");
                                       Press(d->btnSave);
                                       QVERIFY(d->isVisible());
                                       // After a save the row counts as inserted: the add button
                                       // is enabled and save stays disabled until something
                                       // changes.
                                       QVERIFY(d->btnAdd->isEnabled() && !d->btnSave->isEnabled());
                                       QVERIFY(!d->edtSellerno->isEnabled()); // a saved code is fixed
                                       QCOMPARE(d->edtHlpcode->text(), QStringLiteral("TY"));
                                       // "添加(&A)" starts a row with no category: refused until one is chosen.
                                       Press(d->btnAdd);
                                       QVERIFY(d->edtSellerno->isEnabled());
                                       QCOMPARE(d->edtType->text(), QString());
                                       Type(d->edtSellerno, "S4");
                                       Type(d->edtSellername, "农夫");
                                       Press(d->btnSave);
                                       // The save is refused on the empty category, with the focus
                                       // moved to the category field and the typed name kept.
                                       QCOMPARE(msgs.texts(), QStringList{"厂商类别不能为空"});
                                       QCOMPARE(d->focusWidget(), d->edtType);
                                       QCOMPARE(d->edtSellername->text(), QStringLiteral("农夫"));
                                       d->setCategory("02", "食品供应"); // as the category picker does
                                       Press(d->btnSave);
                                       Press(d->btnClose);
                                   });
        // Joins category, account and help code with '/' in one value. The expected
        // "0101/6222'%\/TY" is the category selected when the dialog opened, the account as typed,
        // and the help code filled in at the first save.
        QCOMPARE(
            TestDb::value("select typeno || '/' || accno || '/' || hlpcode from seller where sellerno='S3'").toString(),
            QStringLiteral("0101/6222'%\\/TY"));
        QCOMPARE(TestDb::value("select typeno from seller where sellerno='S4'").toString(), QStringLiteral("02"));
        // The list after closing holds both added rows. S4 is among them, with its category name,
        // although it was saved under "02".
        QCOMPARE(listed(f.w), QStringList({"S1", "S3", "S4"}));
        QCOMPARE(f.w.qrySeller->text(2, "typename"), QStringLiteral("食品供应"));
    }

    // `count` is the number of vendor rows after the save. arrangeShop stores 2, so 3 means the
    // new row was saved. A name of one space is refused like an empty one.
    void refusalsAndQuestionInOrder_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("count");
        const QString dup = QStringLiteral("相同名称的厂商已存在，继续保存吗？");
        QTest::newRow("code") << ""
                              << "" << QList<bool>{} << QStringList{"厂商编码不能为空"} << 2;
        QTest::newRow("name") << "S9"
                              << " " << QList<bool>{} << QStringList{"厂商名称不能为空"} << 2;
        QTest::newRow("same name, No") << "S9"
                                       << "华润" << QList<bool>{false} << QStringList{dup} << 2;
        QTest::newRow("same name, Yes") << "S9"
                                        << "华润" << QList<bool>{true} << QStringList{dup} << 3;
        // The duplicate-name question comes first and is answered Yes, and then the stored code S2
        // is refused. The name check therefore runs before the code check, and nothing is saved.
        QTest::newRow("same name and code: asked, then refused")
            << "S2"
            << "华润" << QList<bool>{true} << QStringList{dup, "厂商编码已存在，不能重复"} << 2;
    }
    void refusalsAndQuestionInOrder()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QList<bool>, answers);
        QFETCH(QStringList, messages);
        QFETCH(int, count);
        TestDb db;
        arrangeShop();
        TfrmSellerMdy d;
        // Append starts a new row, and setCategory fills the category so that only code and name
        // decide the outcome. The dialog is never shown.
        d.Append();
        d.setCategory("02", "食品供应");
        ScriptedMessages msgs;
        // The scripted answers go to the questions in order. An empty list means no question is
        // expected.
        msgs.answers = answers;
        Type(d.edtSellerno, code);
        Type(d.edtSellername, name);
        Press(d.btnSave);
        QCOMPARE(msgs.texts(), messages);
        QCOMPARE(sellerCount(), count);
        // Refused or not answered Yes: still inserting, the input kept.
        QCOMPARE(d.state() == TfrmRowDialog::State::Insert, count == 2);
        // When nothing was saved, the typed code is still in its field.
        if (count == 2)
            QCOMPARE(d.edtSellerno->text(), code);
    }

    // Saving a modified row closes the dialog. Closing with a change asks whether to save: Yes
    // stores the change and No drops it. Type appends to the stored phone, so "123" becomes
    // "123-9".
    void modifyClosesAfterSavingAndAsksOnClose_data()
    {
        QTest::addColumn<bool>("pressSave");
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<QString>("phone");
        QTest::newRow("save") << true << QList<bool>{} << "123-9";
        QTest::newRow("close, Yes saves") << false << QList<bool>{true} << "123-9";
        QTest::newRow("close, No drops") << false << QList<bool>{false} << "123";
    }
    void modifyClosesAfterSavingAndAsksOnClose()
    {
        QFETCH(bool, pressSave);
        QFETCH(QList<bool>, answers);
        QFETCH(QString, phone);
        TestDb db;
        arrangeShop();
        VendorFile f("01");
        ScriptedMessages msgs;
        msgs.answers = answers;
        OnNextModal<TfrmSellerMdy>([&] { Press(f.w.btnMdy); },
                                   [pressSave](TfrmSellerMdy *d) {
                                       QCOMPARE(d->windowTitle(), QStringLiteral("修改厂商信息"));
                                       QVERIFY(d->btnAdd->isHidden());
                                       QVERIFY(!d->edtSellerno->isEnabled());
                                       // Save stays disabled until a value differs from the stored
                                       // one.
                                       QVERIFY(!d->btnSave->isEnabled()); // nothing changed yet
                                       Type(d->edtPhone, "-9");
                                       QVERIFY(d->btnSave->isEnabled());
                                       Press(pressSave ? d->btnSave : d->btnClose);
                                       QVERIFY(!d->isVisible());
                                   });
        // Only closing with a change puts the question. Pressing save does not.
        QCOMPARE(msgs.texts(), pressSave ? QStringList() : QStringList{"数据已修改，是否保存？"});
        QCOMPARE(TestDb::value("select phone from seller where sellerno='S1'").toString(), phone);
        // The list row shows the stored phone, so the list was reloaded whichever way the dialog
        // closed.
        QCOMPARE(f.w.qrySeller->text(0, "phone"), phone);
    }

    void closeAfterTypingBackTheStoredValueDoesNotAsk()
    {
        // "Modified" means the values differ from the stored ones, not that a key was pressed.
        TestDb db;
        arrangeShop();
        VendorFile f("01");
        ScriptedMessages msgs;
        OnNextModal<TfrmSellerMdy>([&] { Press(f.w.btnMdy); },
                                   [](TfrmSellerMdy *d) {
                                       Type(d->edtPhone, "-9");
                                       // The two Backspaces remove the "-9" typed above, giving
                                       // back the stored "123".
                                       QTest::keyClick(d->edtPhone, Qt::Key_Backspace);
                                       QTest::keyClick(d->edtPhone, Qt::Key_Backspace);
                                       QCOMPARE(d->edtPhone->text(), QStringLiteral("123"));
                                       Press(d->btnClose);
                                       QVERIFY(!d->isVisible());
                                   });
        QVERIFY(msgs.shown.isEmpty());
        QCOMPARE(TestDb::value("select phone from seller where sellerno='S1'").toString(), QStringLiteral("123"));
    }

    // Closing a new row that has only a code: Yes to the save question runs the save. The save is
    // refused for the empty name, so the dialog stays open with the code kept.
    void closingWithARefusedRowStaysOpen()
    {
        TestDb db;
        arrangeShop();
        TfrmSellerMdy d;
        d.show();
        d.Append();
        ScriptedMessages msgs;
        msgs.answers = {true};
        Type(d.edtSellerno, "S9");
        Press(d.btnClose);
        // Both name and category are empty, yet only the name refusal appears, because the name is
        // checked before the category.
        QCOMPARE(msgs.texts(), QStringList({"数据已修改，是否保存？", "厂商名称不能为空"}));
        QVERIFY(d.isVisible());
        QCOMPARE(d.edtSellerno->text(), QStringLiteral("S9"));
    }

    // A row in djm or in djm2 that names S1 blocks deleting it. `count` is the number of vendor
    // rows left afterwards.
    void deleteInUseIsRefused_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("count");
        QTest::newRow("named by a receipt") << "djm" << QStringList{"厂商正在使用，不能删除"} << 2;
        QTest::newRow("named by a voided receipt") << "djm2" << QStringList{"厂商正在使用，不能删除"} << 2;
        QTest::newRow("free") << "" << QStringList{"确定要删除吗？"} << 1;
    }
    void deleteInUseIsRefused()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, messages);
        QFETCH(int, count);
        TestDb db;
        arrangeShop();
        // The free case inserts nothing. The other cases insert one receipt header naming S1 into
        // the chosen table.
        if (!table.isEmpty())
            TestDb::exec(QStringLiteral("insert into %1(pid, djtype, djno, djdate, sellerno) values(1, '101', '1', "
                                        "'2026-01-01 00:00:00', 'S1')")
                             .arg(table));
        VendorFile f("0101");
        ScriptedMessages msgs;
        // Answers Yes to the confirmation. That answer is used only in the free case, where the
        // question is put.
        msgs.answers = {true};
        Press(f.w.btnDel);
        QCOMPARE(msgs.texts(), messages);
        QCOMPARE(sellerCount(), count);
        // "0101" lists only S1, so the list keeps one row after a refusal: 2 - 1 = 1. After the
        // delete it is empty: 1 - 1 = 0.
        QCOMPARE(f.w.qrySeller->rows(), count - 1);
    }

    // Replaces the screen registered as "TfrmSellerType" with a plain QDialog. The category added
    // before it closes must then show up in the vendor file's tree.
    void categoryEditorChangesReachTheTree()
    {
        TestDb db;
        arrangeShop();
        // A stand-in for the category editor, in which a category is added before it closes.
        ScreenRegistry::Override editor("TfrmSellerType", ScreenRegistry::Kind::Dialog,
                                        [](QWidget *parent) { return new QDialog(parent); });
        VendorFile f("02");
        // Pressing the category button opens that dialog modally. The dialog inserts category "00"
        // and then accepts.
        OnNextModal<QDialog>([&] { Press(f.w.btnType); },
                             [](QDialog *d) {
                                 TestDb::exec("insert into sellertype(typeno, typename) values('00', '进口')");
                                 d->accept();
                             });
        // The tree is rebuilt after the dialog closes. "00" sorts before "01", so it becomes the
        // root's first child.
        QCOMPARE(f.w.tv->root()->child(0)->text(0), QStringLiteral("[00]进口"));
        // The category just added becomes the current node.
        QCOMPARE(f.w.tv->currentCode(), QStringLiteral("00"));
    }
};

QTEST_MAIN(TestSellerScreen)
#include "tst_SellerScreen.moc"
