// The report pages: their registration, filters through the pickers, footers, two-level
// titles, the detail grids of the retail browser, printing and export.

#include "Checkout.h"
#include "CostCalc.h"
#include "CostFixture.h"
#include "DBFun.h"
#include "DataGrid.h"
#include "DateRange.h"
#include "DjLsQry.h"
#include "DocTypes.h"
#include "GoodsData.h"
#include "GridExport.h"
#include "GridPrinter.h"
#include "KcQry.h"
#include "KcSumCb.h"
#include "LsspSum.h"
#include "MarginChart.h"
#include "Messages.h"
#include "PickerEdit.h"
#include "RecordTable.h"
#include "RetailSale.h"
#include "ScreenRegistry.h"
#include "SpMlb.h"
#include "Sql.h"

#include <QBarSet>
#include <QChart>
#include <QHorizontalBarSeries>
#include <QLineSeries>
#include <QValueAxis>

#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QDate D5(2026, 1, 5), D6(2026, 1, 6);

void shop()
{
    TestDb::exec("insert into goodstype(typeno, typename) values('01', '食品'), ('0101', '饮料'), ('02', '日用')");
    for (const char *g : {"A", "B", "C"})
        TestDb::addGoods(g, QString::fromUtf8(g) + QStringLiteral("名"));
    TestDb::exec("update goods set typeno='01' where spno='A'");
    TestDb::exec("update goods set typeno='0101' where spno='B'");
    TestDb::exec("update goods set typeno='02' where spno='C'");
    AddOpening("A", 10, 50);
    AddCostDoc({1, "101", "2026-01-04 10:00:00", {{"A", 5, 30}}});
    AddCostDoc({2, "203", "2026-01-05 00:00:00", {{"A", 2, 24}, {"B", 1, 5}}});
    AddCostDoc({3, "203", "2026-01-06 23:59:59", {{"C", 3, 33}}});
    TestDb::exec("update djd set cbje=round(je/2, 2) where pid>1");
    TestDb::exec("insert into djsk(pid, xh, skno, skname, skje) values(2, 1, 'CASH', '现金', 29),"
                 " (3, 1, 'BANK', '银行卡', 40), (3, 2, 'CASH', '现金', -7)");
}

template <class Screen>
void query(Screen &w, const QDate &s = D5, const QDate &e = D6)
{
    if (w.range())
        w.range()->setDates(s, e);
    w.template findChild<QPushButton *>("btnQuery")->click();
}
} // namespace

class TestReportScreens : public QObject {
    Q_OBJECT
private slots:
    void registeredUnderTheNavigationNames();
    void stockMovementPage();
    void goodsSummaryByCategory();
    void documentBrowserDetails();
    void retailDocumentsOfManySalesReadAsScrolled();
    void stockQueryAndMargin();
    void stockQueryOfManyGoodsReadAsScrolled();
    void stockQueryFollowsChangesSavedElsewhere();
    void listsFollowTillSalesAndCostRuns();
    void documentDetailsFitTheirColumns();
    void roundChartScale_data();
    void roundChartScale();
};

// A shop of many goods: the stock query shows its first rows at once, reads the others as the
// list is scrolled to them, sums every row in its footer and sorts in the statement.
void TestReportScreens::stockQueryOfManyGoodsReadAsScrolled()
{
    TestDb db;
    ScriptedMessages msgs;
    const int n = 3 * RecordTable::PageRows + 20;
    {
        Transaction t;
        for (int i = 0; i < n; ++i) {
            const QString spno = QString("K%1").arg(i, 4, 10, QChar('0'));
            TestDb::addGoods(spno, QString("品%1").arg(i));
            TestDb::exec("insert into bala(spno, qcsl, lssl) values(:sp, :q, 1)", {{":sp", spno}, {":q", i}});
        }
        t.commit();
    }
    TfrmKcQry w;
    w.resize(1400, 900);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    query(w);
    QVERIFY(msgs.shown.isEmpty());
    DataGrid *g = w.grid();
    QVERIFY(w.rows().isPaged());
    QCOMPARE(w.rows().rows(), n);
    const int spno = g->columnOf("spno"), qcsl = g->columnOf("qcsl"), qmsl = g->columnOf("qmsl");
    QCOMPARE(g->cellText(0, spno), QString("K0000"));
    QCOMPARE(g->footerValue(qcsl).toDouble(), double(n) * (n - 1) / 2);
    QCOMPARE(g->footerValue(qmsl).toDouble(), double(n) * (n - 1) / 2 - n);

    // A row far down is read when the list reaches it: a sale booked after the query shows there.
    TestDb::exec("update bala set lssl=1000 where spno='K0700'");
    g->setCurrentRow(n - 1);
    QTest::qWait(20);
    QCOMPARE(g->rowAt(g->viewport()->height() - 2), n - 1);
    QCOMPARE(g->cellText(n - 1, spno), QString("K%1").arg(n - 1, 4, 10, QChar('0')));
    QCOMPARE(g->cellText(700, qmsl), QString("-300"));

    // A click on the title of 库存数量 sorts all rows, not only those read.
    emit g->horizontalHeader()->sectionClicked(qmsl);
    emit g->horizontalHeader()->sectionClicked(qmsl); // second click: from the most
    QCOMPARE(w.rows().rows(), n);
    QCOMPARE(g->cellText(0, spno), QString("K%1").arg(n - 1, 4, 10, QChar('0')));
    QCOMPARE(g->cellText(n - 1, spno), QString("K0700"));
    QCOMPARE(g->footerValue(qcsl).toDouble(), double(n) * (n - 1) / 2);
    QVERIFY(msgs.shown.isEmpty());
}

// A goods renamed and a document voided while the stock query is in another tab show when the
// page is back in sight, without 查询 again.
void TestReportScreens::stockQueryFollowsChangesSavedElsewhere()
{
    TestDb db;
    ScriptedMessages msgs;
    shop();
    TestDb::exec("update bala set grsl=5 where spno='A'");
    TfrmKcQry k;
    k.show();
    query(k);
    QCOMPARE(k.rows().number(0, "qmsl"), 15.0);
    k.hide();
    GoodsRow a = *GoodsData::Load("A");
    a.spname = "新名";
    QVERIFY(GoodsData::Save(a, EditMode::Modify).ok());
    QString why;
    QVERIFY2(DBFun::VoidDocument(1, &why), qPrintable(why));
    QCOMPARE(k.rows().text(0, "spname"), QStringLiteral("A名"));
    k.show();
    QCOMPARE(k.rows().text(0, "spname"), QStringLiteral("新名"));
    QCOMPARE(k.rows().number(0, "qmsl"), 10.0);
    QVERIFY(msgs.shown.isEmpty());
}

// A till's sale and a cost run, saved while 零售单据查询 and 库存成本分析 are in other tabs, show
// when each page is back in sight.
void TestReportScreens::listsFollowTillSalesAndCostRuns()
{
    TestDb db;
    ScriptedMessages msgs;
    shop();
    TestDb::exec("update goods set lsprice=12 where spno='B'");
    TfrmDjLsQry docs;
    TfrmKcSumCb costs;
    docs.show();
    costs.show();
    query(docs, D5, QDate::currentDate());
    query(costs);
    QCOMPARE(docs.rows().rows(), 2);
    QVERIFY(!costs.costNotice()->isHidden());
    docs.hide();
    costs.hide();

    const Session till{QStringLiteral("002"), QStringLiteral("收银员")};
    RetailSale sale;
    sale.NewDocument(till);
    sale.AddLine(QStringLiteral("B"));
    Checkout paid(sale.header().hjje);
    QVERIFY(paid.PayCash(12));
    const CheckResult saved = sale.SaveDocument(till, paid);
    QVERIFY2(saved.ok(), qPrintable(saved.message));
    const CbFun::CostRunResult costed = CbFun::RunCostCalculation(QDate(2026, 1, 1), QDate(2026, 1, 31));
    QVERIFY2(costed.ok, qPrintable(costed.message));
    QCOMPARE(docs.rows().rows(), 2);

    docs.show();
    costs.show();
    QCOMPARE(docs.rows().rows(), 3);
    QVERIFY(costs.costNotice()->isHidden());
    QVERIFY(msgs.shown.isEmpty());
}

// At 1400×900 the page is about 1180 wide: both detail lists of 零售单据查询 show every column
// whole, each as wide as its title and its widest value.
void TestReportScreens::documentDetailsFitTheirColumns()
{
    TestDb db;
    ScriptedMessages msgs;
    shop();
    TestDb::exec("update djd set price1=12345.67, price=12345.67, je=98765.43 where pid=2");
    TestDb::exec("update djsk set skcode='WX12345678' where pid=2");
    TfrmDjLsQry w;
    w.resize(1180, 780);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    query(w);
    for (DataGrid *g : {w.linesGrid(), w.paymentsGrid()}) {
        QVERIFY(g->table()->rows() > 0);
        const QFontMetrics header(g->horizontalHeader()->font());
        for (int c = 0; c < g->columnCount(); ++c) {
            const QString title = g->column(c).title;
            QVERIFY2(g->columnViewportPosition(c) + g->columnWidth(c) <= g->viewport()->width(), qPrintable(title));
            QVERIFY2(g->columnWidth(c) >= header.horizontalAdvance(title) + 8, qPrintable(title));
            for (int r = 0; r < g->table()->rows(); ++r)
                QVERIFY2(g->columnWidth(c) >= g->fontMetrics().horizontalAdvance(g->cellText(r, c)) + 4,
                         qPrintable(title + ": " + g->cellText(r, c)));
        }
    }
}

void TestReportScreens::roundChartScale_data()
{
    QTest::addColumn<double>("lo");
    QTest::addColumn<double>("hi");
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<double>("step");
    QTest::newRow("sales of a year") << 0.0 << 114580.0 << 0.0 << 120000.0 << 20000.0;
    QTest::newRow("crossing zero") << -496.0 << 371.0 << -600.0 << 400.0 << 200.0;
    QTest::newRow("all below zero") << -38.0 << 0.0 << -40.0 << 0.0 << 10.0;
    QTest::newRow("one value") << 0.0 << 0.0 << 0.0 << 1.0 << 0.2;
    QTest::newRow("on a step already") << 0.0 << 100.0 << 0.0 << 100.0 << 20.0;
}

// Chart axes tick on round steps, end on a tick and hold 0 when the values cross it.
void TestReportScreens::roundChartScale()
{
    QFETCH(double, lo);
    QFETCH(double, hi);
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(double, step);
    const AxisScale s = RoundScale(lo, hi);
    QCOMPARE(s.step, step);
    QCOMPARE(s.min, min);
    QCOMPARE(s.max, max);
    QValueAxis axis;
    SetRoundScale(&axis, lo, hi);
    QCOMPARE(axis.tickType(), QValueAxis::TicksDynamic);
    QCOMPARE(axis.tickAnchor(), 0.0);
    QCOMPARE(axis.tickInterval(), step);
    QCOMPARE(axis.min(), min);
}

void TestReportScreens::registeredUnderTheNavigationNames()
{
    for (const char *name : {"TfrmCbCalc", "TfrmKcQry", "TfrmKcSumCb", "TfrmSpMlb", "TfrmDjLsQry", "TfrmLsskQry",
                             "TfrmLsskSum", "TfrmLsspQry", "TfrmLsspSum"})
        QVERIFY2(ScreenRegistry::contains(QLatin1String(name)), name);
    QCOMPARE(ScreenRegistry::kind("TfrmCbCalc"), ScreenRegistry::Kind::Dialog);
    QCOMPARE(ScreenRegistry::kind("TfrmLsskSum"), ScreenRegistry::Kind::Page);
}

void TestReportScreens::stockMovementPage()
{
    TestDb db;
    ScriptedMessages msgs;
    shop();
    TfrmKcSumCb w;
    QCOMPARE(w.windowTitle(), QStringLiteral("库存成本分析"));
    QVERIFY(w.grid()->hasBands());
    query(w);
    QVERIFY(msgs.shown.isEmpty());
    QCOMPARE(w.rows().rows(), 3);
    QCOMPARE(w.progressBar()->value(), w.progressBar()->maximum());
    const int qmje = w.grid()->columnOf("qmje");
    double sum = 0;
    for (int r = 0; r < w.rows().rows(); ++r)
        sum += w.rows().number(r, "qmje");
    QCOMPARE(w.grid()->footerValue(qmje).toDouble(), sum);
    QCOMPARE(w.grid()->footerText(w.grid()->columnOf("typename")), QStringLiteral("合计："));
    QCOMPARE(w.grid()->columnOf("xssl"), -1); // the sales-side columns are not shown

    QTemporaryDir dir;
    w.preparePrint();
    QCOMPARE(w.printer()->substitute("  %[v1]"), QStringLiteral("  日期：2026-01-05 至 2026-01-06"));
    QCOMPARE(w.printer()->title(), QStringLiteral("库存成本汇总表"));
    QVERIFY(w.printer()->printToPdf(dir.filePath("kc.pdf")));
    QString why;
    QVERIFY2(WriteGridToXlsx(w.grid(), dir.filePath("kc.xlsx"), &why), qPrintable(why));
    QVERIFY(QFileInfo(dir.filePath("kc.xlsx")).size() > 0);

    // No month calculated: the months from the first document's are named over the list; once
    // January is calculated, a range in it says nothing.
    QVERIFY(!w.costNotice()->isHidden());
    QCOMPARE(w.costNotice()->text(), QStringLiteral("2026-01 起的月份尚未计算成本"));
    TestDb::exec("insert into kjq(xyear, xmonth, sdate, edate, cbflag)"
                 " values(2026, 1, '2026-01-01 00:00:00', '2026-01-31 23:59:59', '已计算')");
    query(w);
    QVERIFY(w.costNotice()->isHidden());
    query(w, D5, QDate(2026, 2, 3));
    QCOMPARE(w.costNotice()->text(), QStringLiteral("2026-02 起的月份尚未计算成本"));

    // A reversed range is refused, and the rows of the last query stay.
    query(w, D6, D5);
    QCOMPARE(msgs.texts(), QStringList{QStringLiteral("开始日期不能大于终止日期")});
    QCOMPARE(w.rows().rows(), 3);
}

void TestReportScreens::goodsSummaryByCategory()
{
    TestDb db;
    ScriptedMessages msgs;
    shop();
    TfrmLsspSum w;
    w.findChild<PickerEdit *>("edtType")->setPicked("01", QStringLiteral("食品"));
    query(w);
    QCOMPARE(w.rows().rows(), 2); // 01 and 0101
    QCOMPARE(w.grid()->footerValue(w.grid()->columnOf("je")).toDouble(), 29.0);
    // Backspace clears the filter; the next query ignores it.
    auto *type = w.findChild<PickerEdit *>("edtType");
    type->setFocus();
    QTest::keyClick(type, Qt::Key_Backspace);
    QVERIFY(type->code().isEmpty());
    query(w);
    QCOMPARE(w.rows().rows(), 3);
    QCOMPARE(w.printer()->title(), QStringLiteral("商品零售汇总表"));
}

// Many sales over two days, several in the same second: 零售单据查询 reads them as the list is
// scrolled (from its end back to its top here), each in its place by time and entry, and
// counts and sums every sale in its footer.
void TestReportScreens::retailDocumentsOfManySalesReadAsScrolled()
{
    TestDb db;
    ScriptedMessages msgs;
    const int n = 3 * RecordTable::PageRows + 20;
    QList<QPair<QString, int>> expected; // (time, pid)
    double total = 0;
    {
        Transaction t;
        for (int pid = 1; pid <= n; ++pid) {
            const QString when = QDateTime(D5.addDays(pid % 2), QTime(9 + pid % 3, 0)).toString("yyyy-MM-dd HH:mm:ss");
            TestDb::exec(
                "insert into djm(pid, djtype, djno, djdate, hjje, psn_dj) values(:p, :t, :no, :d, :je, 'admin')",
                {{":p", pid},
                 {":t", DocTypes::Retail},
                 {":no", QString("LS%1").arg(pid)},
                 {":d", when},
                 {":je", pid % 10}});
            expected.append({when, pid});
            total += pid % 10;
        }
        TestDb::exec("insert into djd(pid, xh, spno, sl, price, je) values(1, 1, 'X', 2, 3, 6)");
        t.commit();
    }
    std::sort(expected.begin(), expected.end());
    TfrmDjLsQry w;
    w.resize(1400, 900);
    w.show();
    query(w);
    DataGrid *g = w.grid();
    QVERIFY(w.rows().isPaged());
    QCOMPARE(w.rows().rows(), n);
    QCOMPARE(g->footerText(g->columnOf("djno")), QString::number(n));
    QCOMPARE(g->footerValue(g->columnOf("hjje")).toDouble(), total);
    g->setCurrentRow(n - 1);
    for (int r = n - 1; r >= 0; --r)
        QCOMPARE(w.rows().value(r, "pid").toInt(), expected[r].second);
    const int first =
        int(std::find_if(expected.cbegin(), expected.cend(), [](const auto &e) { return e.second == 1; }) -
            expected.cbegin());
    g->setCurrentRow(first);
    QCOMPARE(w.linesGrid()->table()->rows(), 1);
    // A click on 合计金额 sorts every sale, the largest first; equal ones stay in time order.
    const int hjje = g->columnOf("hjje");
    emit g->horizontalHeader()->sectionClicked(hjje);
    emit g->horizontalHeader()->sectionClicked(hjje);
    const auto nine =
        std::find_if(expected.cbegin(), expected.cend(), [](const auto &e) { return e.second % 10 == 9; });
    QCOMPARE(w.rows().value(0, "pid").toInt(), nine->second);
    QCOMPARE(w.rows().number(n - 1, "hjje"), 0.0);
    QCOMPARE(g->footerValue(hjje).toDouble(), total);
    QVERIFY(msgs.shown.isEmpty());
}

void TestReportScreens::documentBrowserDetails()
{
    TestDb db;
    ScriptedMessages msgs;
    shop();
    TfrmDjLsQry w;
    query(w);
    QCOMPARE(w.rows().rows(), 2);
    // The footer counts the documents.
    QCOMPARE(w.grid()->footerText(w.grid()->columnOf("djdate")), QStringLiteral("单据数："));
    QCOMPARE(w.grid()->footerText(w.grid()->columnOf("djno")), QStringLiteral("2"));
    QCOMPARE(w.linesGrid()->table()->rows(), 2); // the first sale's lines
    QCOMPARE(w.paymentsGrid()->footerValue(w.paymentsGrid()->columnOf("skje")).toDouble(), 29.0);
    w.grid()->setCurrentRow(1);
    QCOMPARE(w.linesGrid()->table()->rows(), 1);
    QCOMPARE(w.paymentsGrid()->table()->rows(), 2);
    QCOMPARE(w.paymentsGrid()->footerValue(w.paymentsGrid()->columnOf("skje")).toDouble(), 33.0);

    w.findChild<QLineEdit *>("edtPsn")->setText("nobody'");
    query(w);
    QCOMPARE(w.rows().rows(), 0);
    QVERIFY(!w.linesGrid()->table()->isOpen());
    QVERIFY(msgs.shown.isEmpty());
}

void TestReportScreens::stockQueryAndMargin()
{
    TestDb db;
    ScriptedMessages msgs;
    shop();
    TestDb::exec("insert into bala(spno, lssl) values('C', 3)");
    TestDb::exec("update bala set grsl=5, lssl=2 where spno='A'");
    TfrmKcQry k;
    query(k);
    QCOMPARE(k.rows().rows(), 2);
    QCOMPARE(k.rows().number(0, "qmsl"), 13.0);
    QCOMPARE(k.rows().number(1, "qmsl"), -3.0);

    TfrmSpMlb m;
    query(m);
    QCOMPARE(m.rows().rows(), 3);
    // The chart page: one point per day with sales, and the goods by gross profit.
    auto *sales = qobject_cast<QLineSeries *>(m.chart()->dayChart()->series().value(0));
    QVERIFY(sales);
    QCOMPARE(sales->count(), 2);
    QCOMPARE(sales->at(0).y() + sales->at(1).y(), 62.0);
    auto *bars = qobject_cast<QHorizontalBarSeries *>(m.chart()->topChart()->series().value(0));
    QVERIFY(bars);
    QCOMPARE(bars->barSets().at(0)->count(), 3);
    QCOMPARE(bars->barSets().at(0)->at(2), 16.5); // C at the top
    QTemporaryDir dir;
    QVERIFY(m.chart()->printToPdf(dir.filePath("chart.pdf")));
    QVERIFY(QFileInfo(dir.filePath("chart.pdf")).size() > 1000);
    QCOMPARE(m.grid()->footerValue(m.grid()->columnOf("mlje")).toDouble(), 31.0);
    QCOMPARE(m.grid()->cellText(0, m.grid()->columnOf("mlv")), QStringLiteral("50.00"));
}

QTEST_MAIN(TestReportScreens)
#include "tst_ReportScreens.moc"
