/*
 * Tests the input boxes and the busy indicator by driving each widget with simulated keys, mouse
 * clicks and the clipboard, then checking its text, value and signals. PickerEdit takes its value
 * only from setPicked. DateRange turns its dates into day-start and day-end texts. NumberEdit
 * refuses keys it cannot accept. BusyProgress sets a wait cursor for as long as it lives. Tests
 * that need real focus or cursor positions show a window first and wait until it is exposed.
 */
#include "BusyProgress.h"
#include "DateRange.h"
#include "Messages.h"
#include "NumberEdit.h"
#include "PickerEdit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDateEdit>
#include <QLineEdit>
#include <QProgressBar>
#include <QProgressDialog>
#include <QSignalSpy>
#include <QtTest>

class TestBoxes : public QObject {
    Q_OBJECT
private slots:
    void pickerAsksClearsAndCannotBeTyped();
    void dateRangeDayStartAndEnd();
    void dateBoxTyping_data();
    void dateBoxTyping();
    void numberTyping_data();
    void numberTyping();
    void numberValues();
    void busyProgress();
};

void TestBoxes::pickerAsksClearsAndCannotBeTyped()
{
    PickerEdit e;
    QSignalSpy asks(&e, &PickerEdit::pickRequested);
    QSignalSpy changes(&e, &PickerEdit::pickChanged);
    // Typed letters are refused: the box's text can only come from setPicked.
    QTest::keyClicks(&e, "abc");
    QVERIFY(e.text().isEmpty());
    QTest::keyClick(&e, Qt::Key_Return); // Enter on an empty box asks for the picker
    QCOMPARE(asks.size(), 1);
    e.button()->trigger(); // so does the button
    QCOMPARE(asks.size(), 2);

    // Setting a pick fires pickChanged once.
    e.setPicked("0001", "华联商贸");
    QCOMPARE(e.code(), QString("0001"));
    QCOMPARE(e.name(), QString("华联商贸"));
    QCOMPARE(changes.size(), 1);
    QTest::keyClick(&e, Qt::Key_Return); // not empty: Enter is left to the screen
    QCOMPARE(asks.size(), 2);

    // Each pass sets a pick and then clears it with one key, two changes per pass. With the one
    // before, that makes 5.
    for (Qt::Key key : {Qt::Key_Backspace, Qt::Key_Delete}) {
        e.setPicked("0002", "某厂");
        QTest::keyClick(&e, key);
        QVERIFY(e.code().isEmpty());
        QVERIFY(e.text().isEmpty());
        QVERIFY(e.isEmpty());
    }
    QCOMPARE(changes.size(), 5);
}

void TestBoxes::dateRangeDayStartAndEnd()
{
    // With no parent, two labels and an empty last argument. Both dates start at today.
    DateRange r(nullptr, "开始日期", "终止日期", QString());
    QCOMPARE(r.startEdit()->objectName(), QString("edtSDT"));
    QCOMPARE(r.endEdit()->displayFormat(), QString("yyyy-MM-dd"));
    QCOMPARE(r.startDate(), QDate::currentDate());
    r.setDates(QDate(2024, 2, 28), QDate(2024, 2, 29));
    // The start text is fixed at the day's first second and the end text at its last, so the whole
    // end day is included. Here the end day is the leap day 2024-02-29.
    QCOMPARE(r.startText(), QString("2024-02-28 00:00:00"));
    QCOMPARE(r.endText(), QString("2024-02-29 23:59:59"));
    // Choosing another date changes only the day; the times stay.
    r.endEdit()->setDate(QDate(2024, 3, 1));
    QCOMPARE(r.endText(), QString("2024-03-01 23:59:59"));
    // From the first of this month to today.
    r.setMonthToDate();
    QCOMPARE(r.startDate().day(), 1);
    QCOMPARE(r.endDate(), QDate::currentDate());
    r.setToday();
    QCOMPARE(r.startDate(), QDate::currentDate());
}

// Digits typed into a date box go to the part the clerk reached, by mouse or by keys, and a
// whole date typed or pasted over the selected text is taken.
void TestBoxes::dateBoxTyping_data()
{
    QTest::addColumn<int>("clickAt"); // the part clicked: 0 year, 1 month, 2 day; -1 select all
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("paste");
    QTest::addColumn<QDate>("date");
    QTest::newRow("year clicked") << 0 << "2024" << false << QDate(2024, 3, 15);
    // Typing into the month part replaces only the month: the 2026 year and the 15th day set
    // before the click stay.
    QTest::newRow("month clicked") << 1 << "07" << false << QDate(2026, 7, 15);
    QTest::newRow("day clicked, one digit") << 2 << "9" << false << QDate(2026, 3, 9);
    QTest::newRow("whole date typed") << -1 << "2026-01-01" << false << QDate(2026, 1, 1);
    QTest::newRow("whole date without dashes") << -1 << "20250102" << false << QDate(2025, 1, 2);
    QTest::newRow("whole date pasted") << -1 << "2025-12-31" << true << QDate(2025, 12, 31);
    QTest::newRow("pasted with slashes") << -1 << "2025/2/3" << true << QDate(2025, 2, 3);
    // Text that is no date leaves the date set before the click, 2026-03-15.
    QTest::newRow("pasted nonsense") << -1 << "abc" << true << QDate(2026, 3, 15);
}

void TestBoxes::dateBoxTyping()
{
    QFETCH(int, clickAt);
    QFETCH(QString, typed);
    QFETCH(bool, paste);
    QFETCH(QDate, date);
    DateRange r;
    r.show();
    QVERIFY(QTest::qWaitForWindowExposed(&r));
    QDateEdit *e = r.startEdit();
    e->setDate(QDate(2026, 3, 15));
    auto *line = e->findChild<QLineEdit *>();
    QVERIFY(line);
    if (clickAt < 0) {
        // A click near the left edge gives the line focus. Ctrl+A then selects the whole text,
        // checked before typing over it.
        QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(4, line->height() / 2));
        QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(line->selectedText(), QString("2026-03-15"));
    } else {
        // A point inside the part: the first x whose cursor falls in its middle.
        const int inside[] = {2, 6, 9};
        int x = 0;
        while (x < line->width() && line->cursorPositionAt(QPoint(x, line->height() / 2)) < inside[clickAt])
            ++x;
        QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(x, line->height() / 2));
    }
    if (paste) {
        QApplication::clipboard()->setText(typed);
        QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
    } else {
        QTest::keyClicks(e, typed);
    }
    // Tab moves focus away so the box takes the typed text before the date is read.
    QTest::keyClick(e, Qt::Key_Tab);
    QCOMPARE(r.startDate(), date);
}

void TestBoxes::numberTyping_data()
{
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("decimal") << 2 << "12.5"
                             << "12.5";
    // The third decimal is refused, not rounded: 12.345 shows 12.34.
    QTest::newRow("too many decimals") << 2 << "12.345"
                                       << "12.34";
    QTest::newRow("letters refused") << 2 << "a1b2"
                                     << "12";
    QTest::newRow("exponent refused") << 2 << "1e308"
                                      << "1308";
    QTest::newRow("negative") << 2 << "-3.5"
                              << "-3.5";
    // The second point is refused and the digits after it still go in: 1.2.3 shows 1.23.
    QTest::newRow("one point only") << 4 << "1.2.3"
                                    << "1.23";
    QTest::newRow("whole numbers") << 0 << "7.5"
                                   << "75";
    // Of 17 digits typed, only the first 15 are kept.
    QTest::newRow("sixteenth digit refused") << 2 << "12345678901234567"
                                             << "123456789012345";
}

void TestBoxes::numberTyping()
{
    QFETCH(int, decimals);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    // Any message box raised while typing would be recorded here instead of shown.
    ScriptedMessages msgs;
    NumberEdit e(decimals);
    e.show();
    e.setFocus();
    QTest::keyClicks(&e, typed);
    QCOMPARE(e.text(), shown);
    // The value is exactly what the shown text parses to.
    QCOMPARE(e.value(), shown.toDouble());
    QVERIFY(msgs.shown.isEmpty()); // refused keys give no message box
}

void TestBoxes::numberValues()
{
    NumberEdit e(2);
    QVERIFY(e.isEmpty());
    QVERIFY(e.variant().isNull());
    QCOMPARE(e.value(), 0.0);
    QVERIFY(e.setValue(85.5));
    QCOMPARE(e.text(), QString("85.5"));
    // 2.675 cannot be held exactly as a double and lies just below it, yet the box shows 2.68.
    QVERIFY(e.setValue(2.675));
    QCOMPARE(e.text(), QString("2.68"));
    QCOMPARE(e.variant().toDouble(), 2.68);
    // Too large to show exactly: refused, the box keeps its value.
    QVERIFY(!e.setValue(1e308));
    // 1e15 has 16 digits, one past 999999999999999, the largest accepted below.
    QVERIFY(!e.setValue(1e15));
    QCOMPARE(e.text(), QString("2.68"));
    QVERIFY(e.setValue(999999999999999.0));
    QCOMPARE(e.text(), QString("999999999999999"));
    QVERIFY(e.setVariant(QVariant()));
    QVERIFY(e.isEmpty());
    e.setAllowNegative(false);
    QVERIFY(!e.setValue(-1));
    // A lone minus left behind reads as empty.
    QWidget w;
    // A second box in the same window lets focus leave the number box.
    auto *box = new NumberEdit(2, &w);
    auto *other = new QLineEdit(&w);
    other->move(0, 40);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    box->setFocus();
    QTest::keyClicks(box, "-");
    QVERIFY(box->variant().isNull());
    other->setFocus();
    QVERIFY(box->text().isEmpty());
}

void TestBoxes::busyProgress()
{
    QVERIFY(!QApplication::overrideCursor());
    {
        BusyProgress busy("正在计算，请稍候...", 10);
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        auto *dlg = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
        QVERIFY(dlg && dlg->isVisible());
        QCOMPARE(dlg->labelText(), QString("正在计算，请稍候..."));
        // Repaints are spaced out: the value reaches the window once the pause has passed.
        QVERIFY(QTest::qWaitFor([&] {
            busy.setValue(5);
            return dlg->value() == 5;
        }));
    }
    // Leaving the scope restores the cursor and closes the dialog.
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(!QApplication::activeModalWidget());
    QProgressBar bar;
    {
        // Given a bar, BusyProgress drives that bar rather than opening a dialog.
        BusyProgress busy(&bar, 100);
        QCOMPARE(bar.maximum(), 100);
        QVERIFY(QTest::qWaitFor([&] {
            busy.setValue(40);
            return bar.value() == 40;
        }));
        // Work that tells its total with each step (the cost run, 库存成本分析): after a long
        // step, the step shows at once.
        QTest::qWait(150);
        busy.setMaximum(100);
        busy.setValue(60);
        QCOMPARE(bar.value(), 60);
    }
    QVERIFY(!QApplication::overrideCursor());
}

QTEST_MAIN(TestBoxes)
#include "tst_Boxes.moc"
