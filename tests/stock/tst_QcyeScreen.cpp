// The opening balances page: goods code entry, the refusals before a row is stored, deletion,
// the frozen state once a document exists, and the question when the page closes.
#include "AppSession.h"
#include "DBFun.h"
#include "DataGrid.h"
#include "MainFrm.h"
#include "Messages.h"
#include "ModalHelper.h"
#include "Qcye.h"
#include "RecordTable.h"
#include "RowEditor.h"
#include "SelGoods.h"
#include "TestDb.h"
#include "UserInput.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <functional>

namespace {

// Writes the value into the named column of the current row through the model with EditRole, as a
// cell editor does on commit. It returns setData's result, which is false when the goods picker is
// cancelled.
bool typeCell(TfrmQcye &p, const char *field, const QVariant &value)
{
    const QModelIndex at = p.grid->model()->index(p.grid->currentRow(), p.grid->columnOf(QLatin1String(field)));
    return p.grid->model()->setData(at, value, Qt::EditRole);
}

// Reads the text the page itself holds for the current row, not the value in the database.
QString cell(TfrmQcye &p, const char *field)
{
    return p.qry->text(p.grid->currentRow(), QLatin1String(field));
}

// G1 and G2 share the barcode start "690", so that text matches two goods and opens the picker,
// while "可乐" matches only G1. H1 has an empty barcode.
void shop()
{
    TestDb::exec(
        QStringLiteral("insert into goods(spno,spname,spmodal,spdw,barcode) values"
                       "('G1','可乐','330ml','瓶','6901'),('G2','雪碧','','瓶','6902'),('H1','毛巾','','条','')"));
}

// Gives the opening-balance table as text, so a before/after comparison shows whether anything was
// stored.
QString bala()
{
    return TestDb::dump({QStringLiteral("bala")});
}

} // namespace

class TestQcyeScreen : public QObject {
    Q_OBJECT
private slots:
    void newRowAndStock();
    void goodsCodeEntry();
    void enterWalksTheCells();
    void refusalsInOrder();
    void frozenOnceADocumentExists();
    void closingAsks();
    void typedValueCountsWhenTheTabCloses();
};

// With no document the frozen label stays hidden. A new row shows a quantity of 0, and the amount
// 50.004 is stored as 50.0. Typing into a stored row puts the editor into Edit without any button.
void TestQcyeScreen::newRowAndStock()
{
    TestDb db;
    shop();
    ScriptedMessages msgs;
    TfrmQcye p;
    QVERIFY(p.lblFrozen->isHidden());
    p.btnAppend->click();
    QCOMPARE(cell(p, "qcsl"), QStringLiteral("0"));
    QVERIFY(typeCell(p, "spno", QStringLiteral("可乐"))); // one match sets its code
    QCOMPARE(cell(p, "spno"), QStringLiteral("G1"));
    QCOMPARE(cell(p, "spname"), QStringLiteral("可乐"));
    QCOMPARE(cell(p, "barcode"), QStringLiteral("6901"));
    QVERIFY(typeCell(p, "qcsl", 10.0));
    QVERIFY(typeCell(p, "qcje", 50.004));
    p.btnSave->click();
    QVERIFY(msgs.shown.isEmpty());
    QCOMPARE(p.rows->state(), RowEditor::State::Browse);
    QCOMPARE(DBFun::GetStock(QStringLiteral("G1")), 10.0);
    QCOMPARE(TestDb::value(QStringLiteral("select qcje from bala where spno='G1'")).toDouble(), 50.0);
    // Changing only the quantity of a stored row is accepted.
    QVERIFY(typeCell(p, "qcsl", 12.0));
    QCOMPARE(p.rows->state(), RowEditor::State::Edit);
    p.btnSave->click();
    QCOMPARE(DBFun::GetStock(QStringLiteral("G1")), 12.0);
    QVERIFY(msgs.shown.isEmpty());
}

// OnNextModal runs the first lambda and handles the picker it opens with the second. Down then
// Return chooses the second of the two "690" matches, which the check below shows is G2.
void TestQcyeScreen::goodsCodeEntry()
{
    TestDb db;
    shop();
    ScriptedMessages msgs;
    TfrmQcye p;
    p.btnAppend->click();
    bool typed = false;
    // Several matches: the picker opens with the text and its choice is taken.
    OnNextModal<TfrmSelGoods>([&] { typed = typeCell(p, "spno", QStringLiteral("690")); },
                              [](TfrmSelGoods *d) {
                                  QCOMPARE(d->edt->text(), QStringLiteral("690"));
                                  QCOMPARE(d->grid->table()->rows(), 2);
                                  QTest::keyClick(d->edt, Qt::Key_Down);
                                  QTest::keyClick(d->edt, Qt::Key_Return);
                              });
    QVERIFY(typed);
    QCOMPARE(cell(p, "spno"), QStringLiteral("G2"));
    QCOMPARE(cell(p, "spname"), QStringLiteral("雪碧"));
    // Cancelling the picker keeps the code.
    OnNextModal<TfrmSelGoods>([&] { typed = typeCell(p, "spno", QStringLiteral("69")); },
                              [](TfrmSelGoods *d) { d->reject(); });
    QVERIFY(!typed);
    QCOMPARE(cell(p, "spno"), QStringLiteral("G2"));
    // An empty cell opens the picker without text.
    OnNextModal<TfrmSelGoods>([&] { typed = typeCell(p, "spno", QString()); },
                              [](TfrmSelGoods *d) {
                                  QVERIFY(d->edt->text().isEmpty());
                                  d->setSearchText(QStringLiteral("H1"));
                                  QTest::keyClick(d->edt, Qt::Key_Return);
                              });
    QVERIFY(typed);
    QCOMPARE(cell(p, "spno"), QStringLiteral("H1"));
    // No match empties the code and the details.
    QVERIFY(typeCell(p, "spno", QStringLiteral("nothing")));
    QCOMPARE(cell(p, "spno"), QString());
    QCOMPARE(cell(p, "spname"), QString());
    // F2 opens the picker for the row.
    OnNextModal<TfrmSelGoods>([&] { QTest::keyClick(p.grid, Qt::Key_F2); },
                              [](TfrmSelGoods *d) {
                                  d->setSearchText(QStringLiteral("G1"));
                                  QTest::keyClick(d->edt, Qt::Key_Return);
                              });
    QCOMPARE(cell(p, "spno"), QStringLiteral("G1"));
    QVERIFY(msgs.shown.isEmpty());
}

// The page is shown and active so that real key events reach the grid and the editors it opens.
void TestQcyeScreen::enterWalksTheCells()
{
    TestDb db;
    shop();
    ScriptedMessages msgs;
    TfrmQcye p;
    p.resize(1000, 600);
    QVERIFY(ShowActive(p));
    p.btnAppend->click();
    QCOMPARE(p.focusWidget(), p.grid);
    // Typing opens the cell editor; Enter stores the cell and moves to the next editable one.
    auto typeAndEnter = [&](const QString &text) {
        // The first character goes to the grid, which opens a cell editor that takes focus, and
        // the rest is typed into that editor. toLatin1 is enough here because every text typed is
        // ASCII.
        QTest::keyClick(p.grid, text.at(0).toLatin1());
        QWidget *editor = QApplication::focusWidget();
        QVERIFY(editor != p.grid);
        QTest::keyClicks(editor, text.mid(1));
        QTest::keyClick(editor, Qt::Key_Return);
    };
    typeAndEnter(QStringLiteral("H1"));
    QCOMPARE(cell(p, "spno"), QStringLiteral("H1"));
    QCOMPARE(cell(p, "spname"), QStringLiteral("毛巾"));
    QCOMPARE(p.grid->currentIndex().column(), p.grid->columnOf(QStringLiteral("qcsl")));
    typeAndEnter(QStringLiteral("4"));
    QCOMPARE(p.grid->currentIndex().column(), p.grid->columnOf(QStringLiteral("qcje")));
    typeAndEnter(QStringLiteral("8.5"));
    // From the last cell the row is stored.
    QCOMPARE(p.rows->state(), RowEditor::State::Browse);
    // rows joins the rows with "," and the cells with "/", so "4/8.5" is the single H1 row, with a
    // quantity of 4 and an amount of 8.5.
    QCOMPARE(TestDb::rows(QStringLiteral("select qcsl, qcje from bala where spno='H1'"), QStringLiteral(","),
                          QStringLiteral("/")),
             QStringLiteral("4/8.5"));
    QVERIFY(msgs.shown.isEmpty());
    // F1 focuses the grid from anywhere.
    p.btnAppend->setFocus();
    QTest::keyClick(p.btnAppend, Qt::Key_F1);
    QCOMPARE(p.focusWidget(), p.grid);
}

// Saving with no goods gives an Error message, and a duplicate gives Information. After a refusal
// the row stays in Insert or Edit with its values. Cancel drops the unsaved row, leaving two rows,
// and a refused change to G2's row is undone by Cancel.
void TestQcyeScreen::refusalsInOrder()
{
    TestDb db;
    shop();
    TestDb::exec(QStringLiteral("insert into bala(spno,qcsl,qcje) values('G1',1,1),('G2',2,2)"));
    const QString before = bala();
    ScriptedMessages msgs;
    TfrmQcye p;
    p.btnAppend->click();
    p.btnSave->click(); // no goods
    QVERIFY(typeCell(p, "spno", QStringLiteral("G1")));
    p.btnSave->click(); // a second row for G1
    QCOMPARE(p.rows->state(), RowEditor::State::Insert);
    p.btnCancel->click();
    QCOMPARE(p.qry->rows(), 2);
    p.grid->setCurrentRow(1);
    QVERIFY(typeCell(p, "spno", QStringLiteral("G1"))); // G2's row moved onto G1
    p.btnSave->click();
    QCOMPARE(msgs.texts(), (QStringList{"请选择商品", "商品已存在", "商品已存在"}));
    QCOMPARE(msgs.shown.first().icon, MsgIcon::Error);
    QCOMPARE(msgs.shown.last().icon, MsgIcon::Information);
    QCOMPARE(p.rows->state(), RowEditor::State::Edit); // the entered values stay
    QCOMPARE(bala(), before);
    p.btnCancel->click();
    QCOMPARE(cell(p, "spno"), QStringLiteral("G2"));

    msgs.clear();
    // Answers are used in turn: the first delete question is declined, so two rows remain, and the
    // second is accepted.
    msgs.answers = {false, true};
    p.btnDel->click();
    QCOMPARE(p.qry->rows(), 2);
    p.btnDel->click();
    QCOMPARE(msgs.texts(), (QStringList{"确定要删除吗？", "确定要删除吗？"}));
    QCOMPARE(TestDb::value(QStringLiteral("select count(*) from bala")).toInt(), 1);
    QCOMPARE(p.qry->rows(), 1);
}

// defaultAnswer would accept any question, yet only the three frozen messages appear. This shows
// that the delete is refused before its confirmation is asked.
void TestQcyeScreen::frozenOnceADocumentExists()
{
    TestDb db;
    shop();
    TestDb::exec(QStringLiteral("insert into bala(spno,qcsl,qcje) values('G1',1,1)"));
    TestDb::addDocument(1, QStringLiteral("101"), {{QStringLiteral("G2"), 1, 1}});
    const QString before = bala();
    ScriptedMessages msgs;
    msgs.defaultAnswer = true;
    TfrmQcye p;
    // A document exists before the page opens, so the page starts with the frozen label shown.
    QVERIFY(!p.lblFrozen->isHidden());
    p.btnAppend->click();
    QVERIFY(typeCell(p, "spno", QStringLiteral("H1")));
    p.btnSave->click();
    p.btnCancel->click();
    p.btnMdy->click();
    QVERIFY(typeCell(p, "qcsl", 5.0));
    p.btnSave->click();
    p.btnCancel->click();
    p.btnDel->click();
    const QString frozen = QStringLiteral("系统已开始业务，不允许操作");
    QCOMPARE(msgs.texts(), (QStringList{frozen, frozen, frozen}));
    QCOMPARE(bala(), before);
}

// An untouched page closes without asking. For a pending new row, Yes tries to store it and keeps
// the page open when that is refused, while No discards it. Once goods are chosen, Yes stores the
// row and lets the page close.
void TestQcyeScreen::closingAsks()
{
    TestDb db;
    shop();
    ScriptedMessages msgs;
    TfrmQcye p;
    QVERIFY(p.CanClosePage()); // nothing changed: no question
    QVERIFY(msgs.shown.isEmpty());
    TfrmQcye q;
    q.btnAppend->click();
    msgs.answers = {true, false};
    QVERIFY(!q.CanClosePage()); // Yes, but no goods: the page stays
    QVERIFY(q.CanClosePage());  // No: closes without storing
    QCOMPARE(msgs.texts(), (QStringList{"数据已修改，是否保存？", "请选择商品", "数据已修改，是否保存？"}));
    QCOMPARE(TestDb::value(QStringLiteral("select count(*) from bala")).toInt(), 0);
    TfrmQcye r;
    r.btnAppend->click();
    QVERIFY(typeCell(r, "spno", QStringLiteral("H1")));
    msgs.answers = {true};
    QVERIFY(r.CanClosePage()); // Yes stores the row
    QCOMPARE(TestDb::value(QStringLiteral("select count(*) from bala where spno='H1'")).toInt(), 1);
}

// 修改, a click in 期初数量, "6" typed and the tab's × pressed with the cell still open: the 6
// is a change like any other (the question comes, Yes stores it).
void TestQcyeScreen::typedValueCountsWhenTheTabCloses()
{
    TestDb db;
    shop();
    SetCurrentSession({QStringLiteral("001"), QStringLiteral("admin")});
    ScriptedMessages msgs;
    {
        // The block ends this page before the main window opens, leaving one stored G1 row with a
        // quantity of 1 to change.
        TfrmQcye setup;
        setup.btnAppend->click();
        QVERIFY(typeCell(setup, "spno", QStringLiteral("G1")));
        QVERIFY(typeCell(setup, "qcsl", 1.0));
        setup.btnSave->click();
    }
    QCOMPARE(TestDb::value(QStringLiteral("select qcsl from bala where spno='G1'")).toDouble(), 1.0);
    TfrmMain w;
    w.resize(1400, 900);
    w.show();
    // The window must be active for the mouse clicks, the key clicks and QApplication::focusWidget
    // to reach the cell editor.
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    auto *p = qobject_cast<TfrmQcye *>(w.OpenInTab(QStringLiteral("TfrmQcye"), QStringLiteral("期初余额"), 0));
    QVERIFY(p);
    QTest::mouseClick(p->btnMdy, Qt::LeftButton);
    const QModelIndex qcsl = p->grid->model()->index(0, p->grid->columnOf(QStringLiteral("qcsl")));
    p->grid->scrollTo(qcsl);
    // scrollTo makes the cell visible, so the centre of its visual rectangle is a point inside the
    // viewport.
    QTest::mouseClick(p->grid->viewport(), Qt::LeftButton, {}, p->grid->visualRect(qcsl).center());
    QCOMPARE(p->grid->currentIndex(), qcsl);
    // A click in a cell of the current row opens its editor once a double click is ruled out.
    QTRY_VERIFY(p->grid->indexWidget(qcsl));
    QTest::keyClicks(QApplication::focusWidget(), "6");
    QVERIFY(p->grid->indexWidget(qcsl)); // still being typed
    const int tab = w.pager()->indexOf(w.FindPage(QStringLiteral("期初余额")));
    msgs.answers = {true};
    // This presses the tab's own close button on its right side, and the scripted Yes answers the
    // save question.
    QTest::mouseClick(w.pager()->tabBar()->tabButton(tab, QTabBar::RightSide), Qt::LeftButton);
    QCOMPARE(msgs.texts(), QStringList{QStringLiteral("数据已修改，是否保存？")});
    QVERIFY(!w.FindPage(QStringLiteral("期初余额")));
    // The stored 6 replaced the 1. The editor's text was still uncommitted when the tab closed, so
    // it was taken in before Yes stored the row.
    QCOMPARE(TestDb::value(QStringLiteral("select qcsl from bala where spno='G1'")).toDouble(), 6.0);
}

QTEST_MAIN(TestQcyeScreen)
#include "tst_QcyeScreen.moc"
