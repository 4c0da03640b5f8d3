// The cost screen: the question, the run with its progress bar, the messages, the failure
// that records nothing, "删除" and the method in force.

#include "CbCalc.h"
#include "CostFixture.h"
#include "DBFun.h"
#include "DataGrid.h"
#include "Messages.h"
#include "RecordTable.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

// Each slot builds its own TestDb and ScriptedMessages, so the three screen tests share no
// database state and no scripted answers.
class TestCbCalcScreen : public QObject {
    Q_OBJECT
private slots:
    void calculateFailAndDelete();
    void methodNamed();
    void monthCalculatedIsCurrent();
};

// After many months the list scrolls: the month just calculated is the current row, in view.
void TestCbCalcScreen::monthCalculatedIsCurrent()
{
    TestDb db;
    ScriptedMessages msgs;
    // With a default answer of yes, the cost question is accepted without scripting one answer per
    // message.
    msgs.defaultAnswer = true;
    TestDb::addGoods("A");
    AddOpening("A", 10, 50);
    // m runs 1..24: m=1 gives 2012-01-01, m=13 gives 2013-01-01 and m=24 gives 2013-12-01. Each
    // month ends on the day before the next one starts, so February 2012 ends on the 29th.
    for (int m = 1; m <= 24; ++m) {
        const QDate s(2012 + (m - 1) / 12, (m - 1) % 12 + 1, 1);
        TestDb::exec(
            QStringLiteral("insert into kjq(xyear, xmonth, sdate, edate, cbflag) values(%1, %2, '%3', '%4', '已计算')")
                .arg(s.year())
                .arg(s.month())
                .arg(s.toString("yyyy-MM-dd 00:00:00"), s.addMonths(1).addDays(-1).toString("yyyy-MM-dd 23:59:59")));
    }
    // The screen is built only after the 24 months exist, so its list holds them when the run adds
    // January 2014 as the 25th.
    TfrmCbCalc w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.findChild<QPushButton *>("btnCalc")->click();
    QCOMPARE(msgs.lastText(), QStringLiteral("成本计算成功！"));
    // The list holds 24 recorded months plus the one just calculated, so row 24 is the last row;
    // column 2 shows its start date.
    QCOMPARE(w.grid()->table()->rows(), 25);
    QCOMPARE(w.grid()->currentRow(), 24);
    QCOMPARE(w.grid()->cellText(24, 2), QStringLiteral("2014-01-01"));
    // The row's rectangle lying inside the viewport shows that the list scrolled to that row, not
    // merely selected it.
    const QRect at = w.grid()->visualRect(w.grid()->model()->index(24, 0));
    QVERIFY(w.grid()->viewport()->rect().contains(at));
}

void TestCbCalcScreen::calculateFailAndDelete()
{
    TestDb db;
    ScriptedMessages msgs;
    TestDb::addGoods("A");
    AddOpening("A", 10, 50);
    // The documents are a purchase of 10 for 70 in March, a sale of 4 in the last second of March
    // and an April sale of 1. With the opening of 10 for 50, March's unit cost is 120/20 = 6.
    AddCostDoc({1, "101", "2014-03-05 00:00:00", {{"A", 10, 70, 7.0}}});
    AddCostDoc({2, "203", "2014-03-31 23:59:59", {{"A", 4, 40}}});
    AddCostDoc({3, "203", "2014-04-02 10:00:00", {{"A", 1, 10}}});
    TfrmCbCalc w;
    w.show();
    // For the database as TestDb sets it up, the label names the weighted-average method.
    QVERIFY(w.methodLabel()->text().contains(QStringLiteral("加权平均法")));

    w.findChild<QPushButton *>("btnDel")->click(); // an empty list: nothing asked
    QVERIFY(msgs.shown.isEmpty());

    // Declining the question leaves the list empty, so nothing is recorded before the answer.
    msgs.answers = {false};
    w.findChild<QPushButton *>("btnCalc")->click();
    // The month offered is March 2014, the month of the first document.
    QCOMPARE(msgs.texts(), QStringList{QStringLiteral("要计算2014-03-01至2014-03-31的成本吗？")});
    QCOMPARE(w.grid()->table()->rows(), 0);

    msgs.clear();
    msgs.answers = {true};
    w.findChild<QPushButton *>("btnCalc")->click();
    QCOMPARE(msgs.texts(),
             (QStringList{QStringLiteral("要计算2014-03-01至2014-03-31的成本吗？"), QStringLiteral("成本计算成功！")}));
    QCOMPARE(msgs.shown.last().caption, QStringLiteral("提示"));
    // The opening of 10 for 50 plus the purchase of 10 for 70 gives 20 for 120, so 4 sold at 6.00
    // cost 24. The sale at 23:59:59 on the 31st counts in March.
    QCOMPARE(TestDb::value("select cbje from djd where pid=2").toDouble(), 24.0);
    QCOMPARE(w.grid()->table()->rows(), 1);
    QCOMPARE(w.grid()->cellText(0, 2), QStringLiteral("2014-03-01"));
    QCOMPARE(w.grid()->cellText(0, 3), QStringLiteral("2014-03-31"));
    QCOMPARE(w.grid()->cellText(0, 4), QStringLiteral("已计算"));
    // The bar moved through the steps of the month and ends full.
    QVERIFY(w.progressSeen().size() >= 4);
    QVERIFY(std::is_sorted(w.progressSeen().begin(), w.progressSeen().end()));
    QCOMPARE(w.progressBar()->value(), w.progressBar()->maximum());

    // April fails: the message in the program's words, nothing recorded.
    TestDb::failWhen("full", "before update of cbje on djd", "database is locked", "new.pid=3");
    msgs.clear();
    msgs.answers = {true};
    w.findChild<QPushButton *>("btnCalc")->click();
    // The database's error text appears inside the program's failure message, shown with an error
    // icon, and the list still holds only March.
    QCOMPARE(msgs.lastText(), QStringLiteral("计算成本失败(database is locked)"));
    QCOMPARE(msgs.shown.last().icon, MsgIcon::Error);
    QCOMPARE(w.grid()->table()->rows(), 1);
    QVERIFY(TestDb::value("select cbje from djd where pid=3").isNull());

    // "删除": No keeps the record, Yes removes it; the costs stay.
    msgs.clear();
    msgs.answers = {false};
    w.findChild<QPushButton *>("btnDel")->click();
    // The delete question is asked only once a month is listed, and answering No leaves the row in
    // place.
    QCOMPARE(msgs.texts(), QStringList{QStringLiteral("确认要删除最近一次计算吗？")});
    QCOMPARE(w.grid()->table()->rows(), 1);
    msgs.answers = {true};
    w.findChild<QPushButton *>("btnDel")->click();
    QCOMPARE(w.grid()->table()->rows(), 0);
    // Removing the month record does not clear the costs that month wrote: doc 2 still carries 24.
    QCOMPARE(TestDb::value("select cbje from djd where pid=2").toDouble(), 24.0);
}

void TestCbCalcScreen::methodNamed()
{
    TestDb db;
    // CBTYPE "1" selects first in, first out. An unrecognised value such as "x" makes the label
    // name the parameter instead of a method.
    DBFun::SetParam("CBTYPE", "1");
    // A temporary screen is built for each check, so each one reads the parameter as it was just
    // set.
    QVERIFY(TfrmCbCalc().methodLabel()->text().contains(QStringLiteral("先进先出法")));
    DBFun::SetParam("CBTYPE", "x");
    QVERIFY(TfrmCbCalc().methodLabel()->text().contains(QStringLiteral("CBTYPE")));
}

QTEST_MAIN(TestCbCalcScreen)
#include "tst_CbCalcScreen.moc"
