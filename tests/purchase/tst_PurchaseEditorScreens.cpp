// The receipt and stocktake pages driven like a clerk: typing in the header and the line
// grid, the buttons, the questions and the refusals, checked against the stored tables.

#include "AppSession.h"
#include "DBFun.h"
#include "DataGrid.h"
#include "DjCg.h"
#include "DjPd.h"
#include "DjQuery.h"
#include "EditorPrompts.h"
#include "MainFrm.h"
#include "Messages.h"
#include "ModalHelper.h"
#include "NavBar.h"
#include "RecordTable.h"
#include "ScreenRegistry.h"
#include "SelGoods.h"
#include "SelSeller.h"
#include "Session.h"
#include "Sql.h"
#include "TestDb.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <functional>

namespace {

enum Col { ColSpno, ColName, ColModal, ColUnit, ColSl, ColPrice, ColJe, ColKc };

QVariant db(const QString &sql)
{
    return TestDb::value(sql);
}

double stock(const char *column, const QString &spno)
{
    return TestDb::value(QStringLiteral("select %1 from bala where spno=:s").arg(QLatin1String(column)),
                         {{QStringLiteral(":s"), spno}})
        .toDouble();
}

// A shop with goods G1 螺丝 (2.50), G2 螺母 (1.20) (help codes LG1, LG2), G3 垫片 (0.80), two
// vendors; 张三 logged in.
struct Shop {
    TestDb testDb;
    ScriptedMessages msgs;
    Shop()
    {
        SetCurrentSession({QStringLiteral("002"), QStringLiteral("张三")});
        TestDb::addGoods(QStringLiteral("G1"), QStringLiteral("螺丝"), 2.5);
        TestDb::addGoods(QStringLiteral("G2"), QStringLiteral("螺母"), 1.2);
        TestDb::addGoods(QStringLiteral("G3"), QStringLiteral("垫片"), 0.8);
        TestDb::exec(QStringLiteral("insert into seller(sellerno, sellername, hlpcode) values"
                                    " ('V01', '华强五金', 'HQ'), ('V02', '华美建材', 'HM')"));
        TestDb::exec(QStringLiteral("update goods set hlpcode='L' || spno where spno in ('G1', 'G2')"));
    }
};

template <class Screen>
struct Page {
    Screen w;
    Page()
    {
        w.resize(1200, 700);
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
    }
    template <class T = QWidget>
    T *find(const char *name)
    {
        return w.template findChild<T *>(QLatin1String(name));
    }
    QPushButton *button(const char *name) { return find<QPushButton>(name); }
    void click(const char *name)
    {
        QPushButton *b = button(name);
        QVERIFY2(b && b->isEnabled(), name);
        b->click();
    }
    // Keys go where the focus is, as a clerk's typing does.
    void type(const QString &text)
    {
        for (const QChar c : text)
            QTest::keyClicks(QApplication::focusWidget(), QString(c));
    }
    void enter() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }
    void typeEnter(const QString &text)
    {
        type(text);
        enter();
    }
    DataGrid *grid() { return w.grid(); }
    QModelIndex cell() const { return w.grid()->currentIndex(); }
    void goTo(int row, int col)
    {
        QApplication::setActiveWindow(&w); // back from a picker
        w.grid()->setFocus();
        w.grid()->setCurrentIndex(w.grid()->model()->index(row, col));
    }
    const QList<DocLine> &lines() { return w.editor().lines(); }
};

// Types one goods line into the current goods cell: code, quantity, price (empty: keep).
template <class P>
void typeLine(P &p, const QString &code, const QString &sl, const QString &price)
{
    p.typeEnter(code);
    QCOMPARE(p.cell().column(), int(ColSl));
    p.typeEnter(sl);
    QCOMPARE(p.cell().column(), int(ColPrice));
    p.typeEnter(price);
}

// A receipt of 张三 from V01 typed and saved on the page; returns its id.
template <class P>
qint64 typeReceipt(P &p, const QList<QStringList> &lines)
{
    p.w.StartNewDocument();
    p.typeEnter(QStringLiteral("V01"));
    p.goTo(0, ColSpno);
    for (const QStringList &l : lines)
        typeLine(p, l[0], l[1], l[2]);
    p.click("btnSave");
    return p.w.editor().header().pid;
}

} // namespace

class TestPurchaseEditorScreens : public QObject {
    Q_OBJECT
private slots:
    void clerkTypesReceipt();
    void pickersOpenFromTheBoxes();
    void changeAndDeleteSavedLines();
    void deleteLineAnsweredNo();
    void cellOpenedAndLeftUnchanged();
    void anotherOperatorsReceipt();
    void cancelAndEmptySave();
    void badInput_data();
    void badInput();
    void voidReverseAndVoidedDocument();
    void stocktakeStockCheck();
    void closingThePage();
    void navigationStartsDocuments();
    void newReceiptStartsInTheGoodsCode();
    void emptySaveLeavesALineForTheKeys();
    void pickedVendorMovesOn();
    void listFromTheNavigationOpensTheDocument_data();
    void listFromTheNavigationOpensTheDocument();
};

void TestPurchaseEditorScreens::clerkTypesReceipt()
{
    Shop shop;
    TestDb::exec(QStringLiteral("insert into bala(spno, qcsl) values('G1', 4)"));
    Page<TfrmDjCg> p;
    p.w.StartNewDocument();
    QCOMPARE(QApplication::focusWidget(), p.find("edtSeller"));
    QVERIFY(!p.button("btnList")->isEnabled());
    QVERIFY(p.button("btnSave")->isEnabled());

    p.typeEnter(QStringLiteral("hq")); // help code of one vendor
    QCOMPARE(p.w.editor().header().sellerno, QStringLiteral("V01"));
    QCOMPARE(p.find<QLineEdit>("edtSeller")->text(), QStringLiteral("华强五金"));
    QCOMPARE(QApplication::focusWidget(), p.find("edtMm"));
    p.typeEnter(QStringLiteral("first"));
    QCOMPARE(QApplication::focusWidget(), p.grid());
    QCOMPARE(p.cell(), p.grid()->model()->index(0, ColSpno));

    typeLine(p, QStringLiteral("g1"), QStringLiteral("3"), QStringLiteral("2.346"));
    QCOMPARE(p.cell(), p.grid()->model()->index(1, ColSpno)); // a new line after the price
    QCOMPARE(p.grid()->cellText(0, ColName), QStringLiteral("螺丝"));
    QCOMPARE(p.grid()->cellText(0, ColJe), QStringLiteral("7.04"));
    QCOMPARE(p.grid()->cellText(0, ColKc), QStringLiteral("4"));
    typeLine(p, QStringLiteral("G2"), QStringLiteral("5"), QString()); // price kept: 1.20
    QCOMPARE(p.grid()->footerText(ColSl), QStringLiteral("8"));
    QCOMPARE(p.grid()->footerText(ColJe), QStringLiteral("13.04"));
    QCOMPARE(p.find<QLineEdit>("edtHjje")->text(), QStringLiteral("13.04"));

    p.click("btnSave");
    QCOMPARE(shop.msgs.texts(), QStringList());
    QCOMPARE(p.w.editor().state(), DocumentEditor::Browsing);
    QCOMPARE(p.lines().size(), 2); // the empty third line is not stored
    QCOMPARE(db("select count(*) from djm").toInt(), 1);
    QCOMPARE(db("select djno from djm").toString(), p.find<QLineEdit>("edtDjNo")->text());
    QCOMPARE(TestDb::rows("select sellerno, mm, hjje, psn_dj from djm", ",", "|"),
             QStringLiteral("V01|first|13.04|张三"));
    QCOMPARE(TestDb::rows("select xh, spno, sl, price, je from djd order by xh", " "),
             QStringLiteral("1:G1:3:2.346:7.04 2:G2:5:1.2:6"));
    QCOMPARE(db("select maxno from djparams where djtype='101'").toLongLong(), db("select djno from djm").toLongLong());
    QCOMPARE(stock("grsl", QStringLiteral("G1")), 3.0);
    QCOMPARE(stock("grsl", QStringLiteral("G2")), 5.0);
    QCOMPARE(p.grid()->cellText(0, ColKc), QStringLiteral("7")); // stock after the receipt
    QVERIFY(p.grid()->isReadOnly());
    for (const char *b : {"btnList", "btnAppend", "btnMdy", "btnZf", "btnHc"})
        QVERIFY2(p.button(b)->isEnabled(), b);
    for (const char *b : {"btnSave", "btnCancel", "btnDAdd", "btnDDel"})
        QVERIFY2(!p.button(b)->isEnabled(), b);
}

// Opens a picker with `open` and presses Enter in it (or closes it without a choice), noting
// its class.
template <class Picker>
void chooseInPicker(const std::function<void()> &open, QString *opened, bool choose = true)
{
    OnNextModal<Picker>(open, [opened, choose](Picker *d) {
        *opened = QString::fromLatin1(d->metaObject()->className());
        if (!choose) {
            d->reject();
            return;
        }
        QWidget *f = QApplication::focusWidget();
        QTest::keyClick(f && d->isAncestorOf(f) ? f : d, Qt::Key_Return);
    });
}

void TestPurchaseEditorScreens::pickersOpenFromTheBoxes()
{
    Shop shop;
    Page<TfrmDjCg> p;
    p.w.StartNewDocument();
    QString opened;
    // Both vendors: the picker opens with the text.
    chooseInPicker<TfrmSelSeller>([&] { p.typeEnter(QStringLiteral("h")); }, &opened);
    QCOMPARE(opened, QStringLiteral("TfrmSelSeller"));
    QVERIFY(!p.w.editor().header().sellerno.isEmpty());
    QCOMPARE(p.find<QLineEdit>("edtSeller")->text(), p.w.editor().header().sellername);

    p.goTo(0, ColSpno);
    opened.clear();
    chooseInPicker<TfrmSelGoods>([&] { p.typeEnter(QStringLiteral("l")); }, &opened); // help codes of 螺丝 and 螺母
    QCOMPARE(opened, QStringLiteral("TfrmSelGoods"));
    const DocLine first = p.lines()[0];
    QVERIFY(first.spno == QLatin1String("G1") || first.spno == QLatin1String("G2"));
    QCOMPARE(p.grid()->cellText(0, ColName), first.spname);
    QCOMPARE(p.cell().column(), int(ColSl));

    // F2 in the goods cell of the next line opens the picker without a text; closing it
    // leaves the line waiting.
    p.click("btnDAdd");
    p.goTo(1, ColSpno);
    opened.clear();
    chooseInPicker<TfrmSelGoods>([] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2); }, &opened, false);
    QCOMPARE(opened, QStringLiteral("TfrmSelGoods"));
    QVERIFY(p.lines()[1].spno.isEmpty());
    QCOMPARE(shop.msgs.texts(), QStringList());
}

void TestPurchaseEditorScreens::changeAndDeleteSavedLines()
{
    Shop shop;
    Page<TfrmDjCg> p;
    const qint64 pid = typeReceipt(p, {{"G1", "5", ""}, {"G2", "2", ""}, {"G3", "4", ""}});
    QCOMPARE(stock("grsl", QStringLiteral("G1")), 5.0);

    p.click("btnMdy");
    p.goTo(0, ColSl);
    p.typeEnter(QStringLiteral("3"));
    p.goTo(1, ColSpno);
    shop.msgs.answers = {true};
    p.click("btnDDel");
    QCOMPARE(shop.msgs.shown.last().text, DocumentEditor::AskDeleteLine);
    QCOMPARE(p.lines().size(), 2);
    QCOMPARE(p.grid()->footerText(ColJe), QStringLiteral("10.70")); // 3 x 2.50 + 4 x 0.80
    p.click("btnSave");

    QCOMPARE(db("select count(*) from djm").toInt(), 1);
    QCOMPARE(TestDb::rows("select spno, sl from djd where pid=" + QString::number(pid) + " order by xh", " "),
             QStringLiteral("G1:3 G3:4"));
    QCOMPARE(db("select hjje from djm").toDouble(), 10.7);
    QCOMPARE(stock("grsl", QStringLiteral("G1")), 3.0);
    QCOMPARE(stock("grsl", QStringLiteral("G2")), 0.0);
    QCOMPARE(stock("grsl", QStringLiteral("G3")), 4.0);
}

// A No to "要删除当前行吗？" asked while a cell is being typed into leaves the line and the
// typing as they were.
void TestPurchaseEditorScreens::deleteLineAnsweredNo()
{
    Shop shop;
    Page<TfrmDjCg> p;
    typeReceipt(p, {{"G1", "5", ""}});
    p.click("btnMdy");
    p.goTo(0, ColSl);
    p.type(QStringLiteral("7")); // still in the cell
    shop.msgs.answers = {false};
    p.click("btnDDel");
    QCOMPARE(shop.msgs.shown.last().text, DocumentEditor::AskDeleteLine);
    QCOMPARE(p.lines().size(), 1);
    auto *cell = qobject_cast<QLineEdit *>(p.grid()->indexWidget(p.cell()));
    QVERIFY(cell);
    QCOMPARE(cell->text(), QStringLiteral("7"));
    p.click("btnSave");
    QCOMPARE(db("select sl from djd").toDouble(), 7.0);
    QCOMPARE(stock("grsl", QStringLiteral("G1")), 7.0);
}

// A number cell opened and left without typing changes nothing: the waiting new line keeps
// its quantity 1 and is still dropped, a saved line does not make the document changed.
void TestPurchaseEditorScreens::cellOpenedAndLeftUnchanged()
{
    Shop shop;
    Page<TfrmDjCg> p;
    typeReceipt(p, {{"G1", "5", ""}});
    p.click("btnMdy");
    p.click("btnDAdd");
    for (const int row : {1, 0}) {
        p.goTo(row, ColSl);
        p.grid()->edit(p.cell());
        QVERIFY(p.grid()->indexWidget(p.cell()));
        p.enter();
        if (row == 1)
            QCOMPARE(p.lines().at(1).sl, 1.0);
    }
    QCOMPARE(shop.msgs.texts(), QStringList());
    QCOMPARE(p.lines().size(), 1); // the waiting line was left untouched, so it went
    QVERIFY(!p.w.editor().isModified());
    p.click("btnSave");
    QCOMPARE(shop.msgs.texts(), QStringList());
    QCOMPARE(p.w.editor().state(), DocumentEditor::Browsing);
    QCOMPARE(db("select count(*) from djd").toInt(), 1);
}

void TestPurchaseEditorScreens::anotherOperatorsReceipt()
{
    Shop shop;
    TestDb::addDocument(7, DocTypes::Purchase, {{QStringLiteral("G1"), 2, 2.5}}, QStringLiteral("0007"),
                        QStringLiteral("李四"));
    TestDb::exec(QStringLiteral("update djm set sellerno='V01'"));
    {
        Transaction t;
        DBFun::PostDocument(7, DBFun::PostDirection::Add);
        t.commit();
    }
    const QString before = DumpDocumentTables();
    Page<TfrmDjCg> p;
    p.w.StartNewDocument(); // "增加" then "取消" shows the newest receipt: 李四's
    p.click("btnCancel");
    QCOMPARE(p.find<QLineEdit>("edtPsnDj")->text(), QStringLiteral("李四"));

    p.click("btnMdy");
    p.goTo(0, ColSl);
    p.typeEnter(QStringLiteral("9"));
    p.click("btnSave");
    QCOMPARE(shop.msgs.texts(), (QStringList{"不能修改别人的单据", "单据保存失败(不能修改别人的单据)"}));
    QCOMPARE(DumpDocumentTables(), before);
    QCOMPARE(p.lines()[0].sl, 9.0); // still on the screen, to be cancelled
    p.click("btnCancel");
    QCOMPARE(p.lines()[0].sl, 2.0);

    shop.msgs.clear();
    p.click("btnZf");
    p.click("btnHc");
    QCOMPARE(shop.msgs.texts(), (QStringList{"不能作废别人做的单子", "不能红冲别人做的单子"}));
    QCOMPARE(shop.msgs.shown[0].caption, QStringLiteral("错误"));
    QCOMPARE(DumpDocumentTables(), before);
}

void TestPurchaseEditorScreens::cancelAndEmptySave()
{
    Shop shop;
    Page<TfrmDjCg> p;
    p.w.StartNewDocument();
    p.typeEnter(QStringLiteral("V01"));
    p.click("btnSave"); // the waiting empty line does not count
    QCOMPARE(shop.msgs.texts(), QStringList{"请输入分录"});
    QCOMPARE(shop.msgs.shown[0].icon, MsgIcon::Error);

    // A line with a quantity but no goods is refused, and nothing is stored.
    shop.msgs.clear();
    p.click("btnDAdd");
    p.goTo(0, ColSl);
    p.typeEnter(QStringLiteral("3"));
    p.click("btnSave");
    QCOMPARE(shop.msgs.texts(), QStringList{"请选择商品"});
    QCOMPARE(shop.msgs.shown[0].caption, QStringLiteral("错误"));
    QCOMPARE(db("select count(*) from djm").toInt(), 0);

    p.goTo(0, ColSpno);
    typeLine(p, QStringLiteral("G1"), QStringLiteral("2"), QString());
    // A code that matches nothing empties the goods; the line cannot be left so.
    shop.msgs.clear();
    p.typeEnter(QStringLiteral("zzz"));
    QCOMPARE(p.cell(), p.grid()->model()->index(1, ColSl));
    p.goTo(0, ColSl);
    QCOMPARE(shop.msgs.texts(), QStringList{"请选择商品"});
    QTRY_COMPARE(p.grid()->currentRow(), 1);
    p.click("btnCancel"); // no receipt yet: an empty screen
    QVERIFY(!p.w.editor().hasDocument());
    QCOMPARE(p.grid()->model()->rowCount(), 0);
    QCOMPARE(p.find<QLineEdit>("edtDjNo")->text(), QString());
    QVERIFY(!p.button("btnMdy")->isEnabled());
    QCOMPARE(db("select count(*) from djm").toInt(), 0);
    QCOMPARE(db("select count(*) from bala").toInt(), 0);
}

void TestPurchaseEditorScreens::badInput_data()
{
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<double>("sl");
    QTest::addColumn<double>("price");

    QTest::newRow("letters in the quantity") << int(ColSl) << "abc"
                                             << "" << 2.0 << 2.5;
    QTest::newRow("letters in the price") << int(ColPrice) << "x1y"
                                          << "" << 2.0 << 1.0;
    QTest::newRow("huge quantity") << int(ColSl) << "9999999999999999999" << DocumentEditor::TooLarge << 2.0 << 2.5;
    QTest::newRow("huge price") << int(ColPrice) << "12345678901234" << DocumentEditor::TooLarge << 2.0 << 2.5;
}

// A cell refuses what is not a number, and a number too large is refused with a message;
// either way the line keeps its value and the receipt saves as it stands.
void TestPurchaseEditorScreens::badInput()
{
    QFETCH(int, col);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(double, sl);
    QFETCH(double, price);

    Shop shop;
    Page<TfrmDjCg> p;
    p.w.StartNewDocument();
    p.typeEnter(QStringLiteral("V01"));
    p.goTo(0, ColSpno);
    typeLine(p, QStringLiteral("G1"), QStringLiteral("2"), QString());
    p.goTo(0, col);
    p.typeEnter(typed);
    QCOMPARE(shop.msgs.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(p.lines()[0].sl, sl);
    QCOMPARE(p.lines()[0].price, price);
    QCOMPARE(p.lines()[0].je, sl * price);
    shop.msgs.clear();
    p.click("btnSave");
    QCOMPARE(shop.msgs.texts(), QStringList());
    QCOMPARE(db("select sl from djd").toDouble(), sl);
    QCOMPARE(db("select price from djd").toDouble(), price);
    QCOMPARE(db("select je from djd").toDouble(), sl * price);
}

void TestPurchaseEditorScreens::voidReverseAndVoidedDocument()
{
    Shop shop;
    Page<TfrmDjCg> p;
    const qint64 first = typeReceipt(p, {{"G1", "5", ""}});
    const qint64 second = typeReceipt(p, {{"G2", "2", ""}});
    QCOMPARE(stock("grsl", QStringLiteral("G2")), 2.0);

    shop.msgs.answers = {false}; // No: nothing happens
    p.click("btnZf");
    QCOMPARE(db("select count(*) from djm2").toInt(), 0);
    shop.msgs.clear();
    shop.msgs.answers = {true};
    p.click("btnZf");
    QCOMPARE(shop.msgs.texts(), (QStringList{DocumentEditor::AskVoid, "作废成功"}));
    QCOMPARE(db("select pid from djm2").toLongLong(), second);
    QCOMPARE(stock("grsl", QStringLiteral("G2")), 0.0);
    QCOMPARE(p.w.editor().header().pid, first); // the newest live receipt is shown

    shop.msgs.clear();
    shop.msgs.answers = {true};
    p.click("btnHc");
    QCOMPARE(shop.msgs.texts(), (QStringList{DocumentEditor::AskReverse, "红冲成功"}));
    QCOMPARE(stock("grsl", QStringLiteral("G1")), 0.0);
    QCOMPARE(p.lines()[0].sl, -5.0); // the reversing receipt is shown
    QVERIFY(p.w.editor().header().pid > second);

    // The voided receipt chosen in the list opens read-only, marked.
    OnNextModal<TfrmDjQuery>([&] { p.click("btnList"); },
                             [second](TfrmDjQuery *d) {
                                 d->findChild<QComboBox *>(QStringLiteral("cboState"))->setCurrentIndex(1);
                                 d->btnQueryClick();
                                 QCOMPARE(d->findChild<DataGrid *>(QStringLiteral("grid"))->table()->rows(), 1);
                                 d->btnBrowseClick();
                                 QCOMPARE(d->chosenPid(), second);
                             });
    QCOMPARE(p.w.editor().header().pid, second);
    QVERIFY(p.find<QLabel>("lblVoided")->isVisible());
    QCOMPARE(p.find<QLabel>("lblVoided")->text(), QStringLiteral("已作废"));
    QCOMPARE(p.lines()[0].spno, QStringLiteral("G2"));
    for (const char *b : {"btnMdy", "btnSave", "btnZf", "btnHc", "btnDAdd", "btnDDel"})
        QVERIFY2(!p.button(b)->isEnabled(), b);
    QVERIFY(p.grid()->isReadOnly());
    QVERIFY(p.find<QLineEdit>("edtMm")->isReadOnly());
    p.click("btnAppend"); // a new receipt clears the mark
    QVERIFY(!p.find<QLabel>("lblVoided")->isVisible());
}

void TestPurchaseEditorScreens::stocktakeStockCheck()
{
    Shop shop;
    TestDb::exec(QStringLiteral("insert into bala(spno, qcsl) values('G1', 2)"));
    DBFun::SetParam(QStringLiteral("KC"), QStringLiteral("2"));
    const QString before = DumpDocumentTables();
    Page<TfrmDjPd> p;
    QVERIFY(!p.find("edtSeller"));
    QCOMPARE(p.find<QLabel>("lblTitle")->text(), QStringLiteral("盘 点 单"));
    p.w.StartNewDocument();
    QCOMPARE(QApplication::focusWidget(), p.find("edtMm"));
    p.typeEnter(QStringLiteral("count"));
    typeLine(p, QStringLiteral("G1"), QStringLiteral("5"), QString());
    p.click("btnSave");
    QCOMPARE(shop.msgs.texts(), (QStringList{"商品G1库存不足", "单据保存失败(商品G1库存不足)"}));
    QCOMPARE(DumpDocumentTables(), before);
    QCOMPARE(p.w.editor().state(), DocumentEditor::Adding); // kept for correction

    shop.msgs.clear();
    p.goTo(0, ColSl);
    p.typeEnter(QStringLiteral("-1")); // a counted loss passes
    p.click("btnSave");
    QCOMPARE(shop.msgs.texts(), QStringList());
    QCOMPARE(TestDb::rows("select djtype, sellerno from djm", ",", "|"), QStringLiteral("302|"));
    QCOMPARE(stock("pdsl", QStringLiteral("G1")), -1.0);
}

void TestPurchaseEditorScreens::closingThePage()
{
    Shop shop;
    Page<TfrmDjCg> p;
    QVERIFY(p.w.CanClosePage()); // nothing shown
    p.w.StartNewDocument();
    QVERIFY(p.w.CanClosePage()); // nothing typed
    QVERIFY(shop.msgs.shown.isEmpty());

    p.typeEnter(QStringLiteral("V01"));
    p.goTo(0, ColSpno);
    p.type(QStringLiteral("G1")); // still in the cell when the tab is closed
    shop.msgs.answers = {false};
    QVERIFY(p.w.CanClosePage());
    QCOMPARE(shop.msgs.texts(), QStringList{DocumentEditor::AskSaveChanges});
    QCOMPARE(db("select count(*) from djm").toInt(), 0);

    // Yes with the date cleared: the save is refused and the page stays with its input.
    shop.msgs.clear();
    auto *date = p.find<QLineEdit>("edtDt");
    date->setFocus();
    date->selectAll();
    QTest::keyClick(date, Qt::Key_Delete);
    shop.msgs.answers = {true};
    QVERIFY(!p.w.CanClosePage());
    QCOMPARE(shop.msgs.texts(),
             (QStringList{DocumentEditor::AskSaveChanges, "请填写单据日期", "单据保存失败(请填写单据日期)"}));
    QCOMPARE(db("select count(*) from djm").toInt(), 0);
    QCOMPARE(p.lines()[0].spno, QStringLiteral("G1"));

    date->setText(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    shop.msgs.answers = {true};
    QVERIFY(p.w.CanClosePage());
    QCOMPARE(db("select count(*) from djd").toInt(), 1);
}

void TestPurchaseEditorScreens::navigationStartsDocuments()
{
    Shop shop;
    SetCurrentSession({QStringLiteral("001"), QStringLiteral("admin")});
    TfrmMain w;
    for (const char *caption : {"进货单", "盘点单"}) {
        int pos = -1;
        for (int i = 0; i < w.nav()->itemCount(); ++i)
            if (w.nav()->itemButton(i)->text() == QString::fromUtf8(caption))
                pos = i;
        QVERIFY2(pos >= 0, caption);
        w.NavItemClick(pos);
        auto *screen = qobject_cast<TfrmDjEditor *>(w.ScreenOf(w.FindPage(QString::fromUtf8(caption))));
        QVERIFY2(screen, caption);
        QCOMPARE(screen->editor().state(), DocumentEditor::Adding);
    }
    for (const char *name : {"TfrmDjCgQry", "TfrmDjPdQry", "TfrmCgSpSum"})
        QVERIFY2(ScreenRegistry::contains(QLatin1String(name)), name);
}

// A saved receipt with the cursor in 数量, then "增加": the new receipt's first line starts in
// the goods code, so the code typed after the header lands there.
void TestPurchaseEditorScreens::newReceiptStartsInTheGoodsCode()
{
    Shop shop;
    Page<TfrmDjCg> p;
    typeReceipt(p, {{"G1", "2", ""}});
    QCOMPARE(p.w.editor().state(), DocumentEditor::Browsing);
    const QModelIndex sl = p.grid()->model()->index(0, ColSl);
    QTest::mouseClick(p.grid()->viewport(), Qt::LeftButton, {}, p.grid()->visualRect(sl).center());
    QCOMPARE(p.cell(), sl);
    p.click("btnAppend");
    p.typeEnter(QStringLiteral("V02"));
    p.typeEnter(QStringLiteral("second"));
    QCOMPARE(QApplication::focusWidget(), p.grid());
    QCOMPARE(p.cell(), p.grid()->model()->index(0, ColSpno));
    p.typeEnter(QStringLiteral("G2"));
    QCOMPARE(p.lines()[0].spno, QStringLiteral("G2"));
    QCOMPARE(p.cell(), p.grid()->model()->index(0, ColSl));
    QVERIFY(shop.msgs.texts().isEmpty());
}

// "请输入分录" on a new receipt leaves a line waiting, and the keys reach it: Enter from the
// header, typing, Down; after the last line is deleted a key in the grid brings one back.
void TestPurchaseEditorScreens::emptySaveLeavesALineForTheKeys()
{
    Shop shop;
    Page<TfrmDjCg> p;
    p.w.StartNewDocument();
    p.click("btnSave");
    QCOMPARE(shop.msgs.texts(), QStringList{"请输入分录"});
    QCOMPARE(p.grid()->model()->rowCount(), 1);
    QTest::mouseClick(p.find("edtSeller"), Qt::LeftButton);
    p.typeEnter(QStringLiteral("V01"));
    p.typeEnter(QStringLiteral("memo"));
    QCOMPARE(QApplication::focusWidget(), p.grid());
    QCOMPARE(p.cell(), p.grid()->model()->index(0, ColSpno));

    // The only line deleted: Down, then typing, find a line again.
    shop.msgs.defaultAnswer = true;
    p.click("btnDDel");
    QCOMPARE(p.grid()->model()->rowCount(), 0);
    QTest::keyClick(p.grid(), Qt::Key_Down);
    QCOMPARE(p.grid()->model()->rowCount(), 1);
    p.click("btnDDel");
    QCOMPARE(p.grid()->model()->rowCount(), 0);
    typeLine(p, QStringLiteral("G1"), QStringLiteral("2"), QString());
    QCOMPARE(p.lines()[0].spno, QStringLiteral("G1"));
    QCOMPARE(p.lines()[0].sl, 2.0);
    shop.msgs.clear();
    p.click("btnSave");
    QCOMPARE(shop.msgs.texts(), QStringList());
    QCOMPARE(db("select count(*) from djd").toInt(), 1);
}

// After a vendor is chosen in the picker the cursor goes on to 摘要: the next keys are the
// memo's and the vendor stays.
void TestPurchaseEditorScreens::pickedVendorMovesOn()
{
    Shop shop;
    Page<TfrmDjCg> p;
    p.w.StartNewDocument();
    auto *seller = p.find<QLineEdit>("edtSeller");
    // From the box's button: a vendor searched for and chosen with Enter.
    OnNextModal<TfrmSelSeller>([&] { seller->findChild<QAction *>(QStringLiteral("btnSeller"))->trigger(); },
                               [](TfrmSelSeller *d) {
                                   d->setSearchText(QStringLiteral("华强"));
                                   QWidget *f = QApplication::focusWidget();
                                   QTest::keyClick(f && d->isAncestorOf(f) ? f : d, Qt::Key_Return);
                               });
    const QString vendor = p.w.editor().header().sellerno;
    QCOMPARE(vendor, QStringLiteral("V01"));
    QApplication::setActiveWindow(&p.w);
    QCOMPARE(QApplication::focusWidget(), p.find("edtMm"));
    p.typeEnter(QStringLiteral("memo"));
    QCOMPARE(p.w.editor().header().sellerno, vendor);
    QCOMPARE(p.find<QLineEdit>("edtMm")->text(), QStringLiteral("memo"));
    QCOMPARE(QApplication::focusWidget(), p.grid());

    // From Enter on a text that several vendors match.
    QTest::mouseClick(seller, Qt::LeftButton);
    seller->selectAll();
    QString opened;
    chooseInPicker<TfrmSelSeller>([&] { p.typeEnter(QStringLiteral("h")); }, &opened);
    QApplication::setActiveWindow(&p.w);
    QCOMPARE(QApplication::focusWidget(), p.find("edtMm"));
    p.enter();
    QCOMPARE(QApplication::focusWidget(), p.grid());
    QCOMPARE(seller->text(), p.w.editor().header().sellername);
}

void TestPurchaseEditorScreens::listFromTheNavigationOpensTheDocument_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("djtype");
    QTest::newRow("receipts") << "进货单据查询"
                              << "进货单" << QString(DocTypes::Purchase);
    QTest::newRow("stocktakes") << "盘点单据查询"
                                << "盘点单" << QString(DocTypes::Stocktake);
}

// "查看" in a document list opened from the navigation shows the document on the editor's
// page (opened for it, or the one already open).
void TestPurchaseEditorScreens::listFromTheNavigationOpensTheDocument()
{
    QFETCH(QString, list);
    QFETCH(QString, page);
    QFETCH(QString, djtype);
    Shop shop;
    SetCurrentSession({QStringLiteral("001"), QStringLiteral("admin")});
    TestDb::addDocument(1, djtype, {{QStringLiteral("G1"), 2, 2.5}});
    TestDb::addDocument(2, djtype, {{QStringLiteral("G2"), 3, 1.2}});
    TestDb::exec(QStringLiteral("update djm set djdate=:d"),
                 {{QStringLiteral(":d"), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd 00:00:00"))}});
    TfrmMain w;
    w.resize(1200, 800);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    int pos = -1;
    for (int i = 0; i < w.nav()->itemCount(); ++i)
        if (w.nav()->itemButton(i)->text() == list)
            pos = i;
    QVERIFY(pos >= 0);
    for (const qint64 pid : {1, 2}) {
        bool chosen = false;
        OnNextModal<TfrmDjQuery>([&] { w.NavItemClick(pos); },
                                 [&chosen, pid](TfrmDjQuery *d) {
                                     auto *grid = d->findChild<DataGrid *>(QStringLiteral("grid"));
                                     for (int r = 0; r < grid->table()->rows(); ++r)
                                         if (grid->table()->value(r, QStringLiteral("pid")).toLongLong() == pid)
                                             grid->setCurrentRow(r);
                                     chosen = true;
                                     QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("btnBrowse")),
                                                       Qt::LeftButton);
                                 });
        QVERIFY(chosen);
        QVERIFY(!QApplication::activeModalWidget());
        auto *editor = qobject_cast<TfrmDjEditor *>(w.ScreenOf(w.FindPage(page)));
        QVERIFY(editor);
        QCOMPARE(editor->editor().header().pid, pid);
        QCOMPARE(editor->editor().state(), DocumentEditor::Browsing);
        QCOMPARE(w.pager()->currentWidget(), w.FindPage(page));
        QCOMPARE(w.pager()->count(), 2); // the home page and the one editor page
    }
    QCOMPARE(shop.msgs.texts(), QStringList());
}

QTEST_MAIN(TestPurchaseEditorScreens)
#include "tst_PurchaseEditorScreens.moc"
