/*
 * Tests ButtonColumn, a column of function buttons split into pages by its height. Tests drive it
 * through paging calls, lookups by key and modifier, and clicks. Each item's fourth value pairs
 * with ShiftIndex, which maps the held modifier to the same numbers. A click reports the item's
 * index and data without moving focus.
 */
#include "ButtonColumn.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

class TestButtonColumn : public QObject {
    Q_OBJECT
private slots:
    void pagesFollowTheHeight();
    void findByKeyOverAllPages();
    void shiftIndex_data();
    void shiftIndex();
    void clickKeepsFocusAndGivesTheItem();
};

// Ten items, codes C0 to C9, all with key 0, so none can be found by key.
static void addTen(ButtonColumn &menu)
{
    for (int i = 0; i < 10; ++i)
        menu.addItem(QString("功能%1").arg(i), TFuncItemObject{QString("C%1").arg(i), QString("n%1").arg(i), 0});
}

// Indexes of the buttons visible on the current page.
static QList<int> shownButtons(const ButtonColumn &menu)
{
    QList<int> out;
    for (int i = 0; i < menu.count(); ++i)
        if (menu.button(i)->isVisible())
            out << i;
    return out;
}

void TestButtonColumn::pagesFollowTheHeight()
{
    ButtonColumn menu;
    // With 32-pixel buttons, 800 pixels holds all ten, so there is one page and no page controls.
    menu.setButtonHeight(32);
    addTen(menu);
    menu.resize(200, 800);
    menu.show();
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
    auto *lbl = menu.findChild<QLabel *>("lblPage");
    auto *up = menu.findChild<QPushButton *>("btnPageUp");
    auto *down = menu.findChild<QPushButton *>("btnPageDown");
    QCOMPARE(menu.pageCount(), 1);
    QVERIFY(!lbl->isVisible() && !up->isVisible() && !down->isVisible());
    QCOMPARE(shownButtons(menu).size(), 10);

    menu.resize(200, 300);
    QTRY_VERIFY(menu.pageCount() > 1);
    const int size = menu.pageSize();
    // A ceiling division: with 4 buttons to a page, (10 + 3) / 4 gives 3 pages.
    QCOMPARE(menu.pageCount(), (10 + size - 1) / size);
    // A page is as many buttons as fit in the column, and no more.
    QWidget *area = menu.button(0)->parentWidget();
    QVERIFY(menu.button(size - 1)->geometry().bottom() < area->height());
    // One more button, with 2 pixels between buttons, would not fit in the area less 4. With 6 to
    // a page, 7 × 32 + 6 × 2 = 236 must exceed the area height less 4.
    QVERIFY((size + 1) * 32 + size * 2 > area->height() - 4);
    QCOMPARE(lbl->text(), QString("第1页/共%1页").arg(menu.pageCount()));
    QVERIFY(lbl->isVisible() && up->isVisible() && down->isVisible());
    // On the first page only the down button is enabled.
    QVERIFY(!up->isEnabled() && down->isEnabled());
    QCOMPARE(shownButtons(menu).first(), 0);
    QCOMPARE(shownButtons(menu).size(), size);

    // Paging up from the first page fails and leaves the page as it was.
    QVERIFY(!menu.pageUp());
    QTest::mouseClick(down, Qt::LeftButton);
    QCOMPARE(menu.curPage(), 2);
    QCOMPARE(shownButtons(menu).first(), size);
    QCOMPARE(lbl->text(), QString("第2页/共%1页").arg(menu.pageCount()));
    // pageDown returns false once on the last page, so this loop ends there.
    while (menu.pageDown()) {
    }
    QCOMPARE(menu.curPage(), menu.pageCount());
    QVERIFY(!down->isEnabled() && up->isEnabled());
    // The last page ends at button 9 and may hold fewer than a full page.
    QCOMPARE(shownButtons(menu).last(), 9);
    QVERIFY(menu.pageUp());
    QCOMPARE(menu.curPage(), menu.pageCount() - 1);

    // Cleared, the column falls back to one empty page and hides the page label.
    menu.clear();
    QCOMPARE(menu.count(), 0);
    QCOMPARE(menu.pageCount(), 1);
    QVERIFY(!lbl->isVisible());
}

void TestButtonColumn::findByKeyOverAllPages()
{
    ButtonColumn menu;
    addTen(menu); // no keys
    menu.addItem("刷卡(F2)", TFuncItemObject{"BANK", "刷卡", Qt::Key_F2, 255});
    // Two items share F2. The 255 and 2 match what ShiftIndex gives for no modifier and for Ctrl.
    menu.addItem("刷卡(F2Ctrl)", TFuncItemObject{"CARD", "储值卡", Qt::Key_F2, 2});
    menu.addItem("删除", TFuncItemObject{"DEL", "删除", Qt::Key_Delete});
    menu.resize(200, 200); // the keyed buttons are on a later page
    menu.show();
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
    QVERIFY(menu.pageCount() > 1);
    QCOMPARE(menu.findByKey(Qt::Key_F2), 10); // modifiers ignored: the first one
    // The buttons are found across all pages, though none of these is on the first one.
    QCOMPARE(menu.findByKey(Qt::Key_F2, 255), 10);
    QCOMPARE(menu.findByKey(Qt::Key_F2, 2), 11);
    // 0 is what Shift gives, and neither F2 item carries it.
    QCOMPARE(menu.findByKey(Qt::Key_F2, 0), -1);
    QCOMPARE(menu.findByKey(Qt::Key_Delete), 12);
    QCOMPARE(menu.findByKey(Qt::Key_F3), -1);
    QCOMPARE(menu.findByKey(0), -1); // buttons without a key are never found
    QCOMPARE(menu.item(11).code, QString("CARD"));
}

void TestButtonColumn::shiftIndex_data()
{
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("index");
    // A single Shift, Alt or Ctrl gives 0, 1 or 2. None held, or two held, gives 255. The keypad
    // flag is ignored.
    QTest::newRow("none") << int(Qt::NoModifier) << 255;
    QTest::newRow("shift") << int(Qt::ShiftModifier) << 0;
    QTest::newRow("alt") << int(Qt::AltModifier) << 1;
    QTest::newRow("ctrl") << int(Qt::ControlModifier) << 2;
    QTest::newRow("ctrl with keypad") << int(Qt::ControlModifier | Qt::KeypadModifier) << 2;
    QTest::newRow("two held") << int(Qt::ControlModifier | Qt::ShiftModifier) << 255;
}

void TestButtonColumn::shiftIndex()
{
    QFETCH(int, modifiers);
    QFETCH(int, index);
    QCOMPARE(ButtonColumn::ShiftIndex(Qt::KeyboardModifiers(modifiers)), index);
}

void TestButtonColumn::clickKeepsFocusAndGivesTheItem()
{
    // The input box and the menu share a window, so focus after a click can be checked.
    QWidget w;
    auto *layout = new QVBoxLayout(&w);
    auto *input = new QLineEdit(&w);
    auto *menu = new ButtonColumn(&w);
    layout->addWidget(input);
    layout->addWidget(menu);
    menu->addItem("结账", TFuncItemObject{"SAVE", "结账", Qt::Key_F12});
    w.resize(200, 400);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    input->setFocus();
    QSignalSpy clicks(menu, &ButtonColumn::itemClicked);
    QTest::mouseClick(menu->button(0), Qt::LeftButton);
    QCOMPARE(clicks.size(), 1);
    QCOMPARE(clicks[0][0].toInt(), 0);
    // The signal carries the button's index and its item.
    QCOMPARE(clicks[0][1].value<TFuncItemObject>().code, QString("SAVE"));
    QVERIFY(input->hasFocus()); // the cashier keeps typing in the input box
    // Clicking from code emits the same signal.
    menu->click(0);
    QCOMPARE(clicks.size(), 2);
}

QTEST_MAIN(TestButtonColumn)
#include "tst_ButtonColumn.moc"
