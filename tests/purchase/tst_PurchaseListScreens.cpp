// The document lists ("查询单据") and the purchase summary page: filters, order, footers,
// keys, the chosen document, totals, sorting, printing and export.

#include "AppSession.h"
#include "CgSpSum.h"
#include "DBFun.h"
#include "DataGrid.h"
#include "DjCgQry.h"
#include "DjPdQry.h"
#include "DocTypes.h"
#include "DocumentEditor.h"
#include "GridExport.h"
#include "GridPrinter.h"
#include "Messages.h"
#include "ModalHelper.h"
#include "MyFun.h"
#include "PickerEdit.h"
#include "RecordTable.h"
#include "SelSeller.h"
#include "Session.h"
#include "Sql.h"
#include "TestDb.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Every date in the fixture and the checks comes from this one value, so "today" and "N days ago"
// stay in agreement.
const QDate Today = QDate::currentDate();

// Receipts and stocktakes over three days, two vendors, two operators, one voided receipt.
struct Shop {
    // Each test builds its own Shop, so every test starts from the same six documents and shares
    // no state with the others.
    TestDb testDb;
    // The scripted message sink is kept alive for the whole fixture, so a message box raised
    // during setup or a test goes to it and does not block.
    ScriptedMessages msgs;
    Shop()
    {
        // The session is set before any document is added, so setup runs as operator admin under
        // session 001.
        SetCurrentSession({QStringLiteral("001"), QStringLiteral("admin")});
        TestDb::addGoods(QStringLiteral("G1"), QStringLiteral("螺丝"), 2.5);
        TestDb::addGoods(QStringLiteral("G2"), QStringLiteral("螺母"), 1.2);
        TestDb::exec(
            QStringLiteral("insert into seller(sellerno, sellername) values ('V01', '华强五金'), ('V02', '华美建材')"));
        // pid, type, days before today, vendor, operator, lines
        add(1, DocTypes::Purchase, 0, "V01", "admin", {{"G1", 2, 2.5}, {"G2", 1, 1.2}});
        add(2, DocTypes::Purchase, 0, "V02", "李四", {{"G1", 4, 2.5}});
        add(3, DocTypes::Purchase, 1, "V01", "admin", {{"G2", 10, 1.2}});
        add(4, DocTypes::Stocktake, 0, "", "admin", {{"G1", -1, 2.5}});
        add(5, DocTypes::Purchase, 0, "V01", "admin", {{"G1", 100, 2.5}});
        // Receipt 5 is posted first and only then voided. Its 100 screws appear only when the
        // lists filter for voided documents, and the summary totals never count them.
        QVERIFY(DBFun::VoidDocument(5));
        // Receipt 6 lies 40 days back. It is outside a one-day window but inside the 60-day
        // windows used by the number and operator filters.
        add(6, DocTypes::Purchase, 40, "V02", "admin", {{"G2", 7, 1.2}});
        // The documents are inserted with fixed pids. The purchase counter is therefore set to 6,
        // and summaryTotals expects the next purchase document, the reversal, to come out as pid
        // 7.
        TestDb::exec(QStringLiteral("update djparams set maxno=6 where djtype=:t"),
                     {{QStringLiteral(":t"), DocTypes::Purchase}});
    }
    static void add(qint64 pid, const QString &type, int daysAgo, const char *vendor, const char *oper,
                    const QList<TestDb::Line> &lines)
    {
        // The document is created first. The next statement then overwrites its date and vendor,
        // because addDocument takes neither.
        TestDb::addDocument(pid, type, lines, QString(), QString::fromUtf8(oper));
        // nullif stores an empty vendor as NULL. The stocktake passes "" and so ends up with no
        // seller at all.
        TestDb::exec(QStringLiteral("update djm set djdate=:d, sellerno=nullif(:v, '') where pid=:p"),
                     {{QStringLiteral(":d"), MyFun::DateText(Today.addDays(-daysAgo))},
                      {QStringLiteral(":v"), QString::fromUtf8(vendor)},
                      {QStringLiteral(":p"), pid}});
        // Each document is posted and committed on its own, so the next add (or the void of
        // receipt 5) sees it already posted.
        Transaction t;
        DBFun::PostDocument(pid, DBFun::PostDirection::Add);
        t.commit();
    }
};

// Collects the pid column in display row order. Tests compare the whole list, so both membership
// and order are checked.
QList<qint64> pids(DataGrid *grid)
{
    QList<qint64> out;
    for (int r = 0; r < grid->table()->rows(); ++r)
        out << grid->table()->value(r, QStringLiteral("pid")).toLongLong();
    return out;
}

void key(QWidget *form, int k)
{
    QWidget *w = QApplication::focusWidget();
    // Keys go to whichever widget has focus, as a user's keypress would. They fall back to the
    // form only when nothing is focused.
    QTest::keyClick(w ? w : form, Qt::Key(k));
}

template <class T>
T *child(QWidget *w, const char *name)
{
    // qFatal ends the run at once with the control's name. A renamed control then fails loudly
    // instead of crashing on a null pointer later.
    T *c = w->findChild<T *>(QLatin1String(name));
    if (!c)
        qFatal("no control %s", name);
    return c;
}

} // namespace

// Needed so QTest::addColumn and QFETCH can carry the expected pid lists.
Q_DECLARE_METATYPE(QList<qint64>)

class TestPurchaseListScreens : public QObject {
    Q_OBJECT
private slots:
    void receiptListOpensOnToday();
    void receiptListFilters_data();
    void receiptListFilters();
    void listKeys();
    void stocktakeList();
    void receiptListOfManyDocumentsReadAsScrolled();
    void summaryTotals();
    void summaryPrintAndExport();
};

void TestPurchaseListScreens::receiptListOpensOnToday()
{
    Shop shop;
    TfrmDjCgQry d;
    QCOMPARE(d.windowTitle(), QStringLiteral("查询单据"));
    auto *grid = child<DataGrid>(&d, "grid");
    auto *gridD = child<DataGrid>(&d, "gridD");
    // Only receipts 1 and 2 are live purchases dated today. Receipt 4 is a stocktake, 5 is voided,
    // and 3 and 6 are older.
    QCOMPARE(pids(grid), (QList<qint64>{2, 1})); // today's live receipts, newest first
    QCOMPARE(grid->cellText(0, 0), Today.toString(QStringLiteral("yyyy-MM-dd")));
    QCOMPARE(grid->cellText(0, 2), QStringLiteral("华美建材"));
    QCOMPARE(grid->footerText(1), QStringLiteral("条数："));
    QCOMPARE(grid->footerText(2), QStringLiteral("2"));
    // The footer sums the header amounts: receipt 2 is 4×2.5 = 10.00 and receipt 1 is 2×2.5 +
    // 1×1.2 = 6.20, giving 16.20.
    QCOMPARE(grid->footerText(3), QStringLiteral("16.20"));
    // The lines follow the current header.
    QCOMPARE(gridD->table()->rows(), 1);
    grid->setCurrentRow(1);
    // Row 1 is receipt 1, which has two lines. Their quantities give 2 + 1 = 3 and their amounts
    // 5.00 + 1.20 = 6.20 in the footers below.
    QCOMPARE(gridD->table()->rows(), 2);
    QCOMPARE(gridD->cellText(0, 1), QStringLiteral("螺丝"));
    QCOMPARE(gridD->footerText(3), QStringLiteral("合计："));
    QCOMPARE(gridD->footerText(4), QStringLiteral("3"));
    QCOMPARE(gridD->footerText(6), QStringLiteral("6.20"));
}

void TestPurchaseListScreens::receiptListFilters_data()
{
    QTest::addColumn<int>("fromDaysAgo");
    QTest::addColumn<QString>("vendor");
    QTest::addColumn<QString>("djnoFrom");
    QTest::addColumn<QString>("djnoTo");
    QTest::addColumn<bool>("voided");
    QTest::addColumn<QString>("oper");
    QTest::addColumn<QList<qint64>>("found");

    // Order follows descending pid, not date. Receipt 3 is a day older than 2 yet comes first;
    // likewise 6 (40 days old) precedes 3 further down.
    QTest::newRow("two days") << 1 << ""
                              << ""
                              << "" << false << "" << QList<qint64>{3, 2, 1};
    QTest::newRow("vendor") << 1 << "V01"
                            << ""
                            << "" << false << "" << QList<qint64>{3, 1};
    // The number bounds are inclusive: 000002 to 000003 keeps receipts 2 and 3. Voided 5 and
    // stocktake 4 never appear among live receipts.
    QTest::newRow("number range") << 60 << ""
                                  << "000002"
                                  << "000003" << false << "" << QList<qint64>{3, 2};
    QTest::newRow("from a number") << 60 << ""
                                   << "000003"
                                   << "" << false << "" << QList<qint64>{6, 3};
    QTest::newRow("operator") << 60 << ""
                              << ""
                              << "" << false << "李四" << QList<qint64>{2};
    QTest::newRow("voided") << 0 << ""
                            << ""
                            << "" << true << "" << QList<qint64>{5};
    // Receipt 2 is V02's but was entered by 李四, and receipt 6 is V02 and admin but 40 days old. No
    // receipt today meets both conditions.
    QTest::newRow("no match") << 0 << "V02"
                              << ""
                              << "" << false << "admin" << QList<qint64>{};
}

void TestPurchaseListScreens::receiptListFilters()
{
    QFETCH(int, fromDaysAgo);
    QFETCH(QString, vendor);
    QFETCH(QString, djnoFrom);
    QFETCH(QString, djnoTo);
    QFETCH(bool, voided);
    QFETCH(QString, oper);
    QFETCH(QList<qint64>, found);

    Shop shop;
    TfrmDjCgQry d;
    // Only the start date is set; the end date keeps its default. fromDaysAgo 0 therefore limits
    // the search to today.
    child<QDateEdit>(&d, "edtSDT")->setDate(Today.addDays(-fromDaysAgo));
    auto *seller = child<PickerEdit>(&d, "edtSeller");
    if (!vendor.isEmpty())
        seller->setPicked(vendor, QStringLiteral("name"));
    child<QLineEdit>(&d, "edtDjno")->setText(djnoFrom);
    child<QLineEdit>(&d, "edtDjno2")->setText(djnoTo);
    // Index 1 of the state box selects voided documents, which is the only way receipt 5 can be
    // found.
    child<QComboBox>(&d, "cboState")->setCurrentIndex(voided ? 1 : 0);
    child<QLineEdit>(&d, "edtOper")->setText(oper);
    child<QPushButton>(&d, "btnQuery")->click();
    auto *grid = child<DataGrid>(&d, "grid");
    QCOMPARE(pids(grid), found);
    auto *lines = child<DataGrid>(&d, "gridD")->table();
    if (found.isEmpty()) {
        QCOMPARE(lines->rows(), 0);
    } else if (voided) { // the voided receipt's own lines
        QCOMPARE(lines->rows(), 1);
        // With one header found, the line grid shows that header's lines, here the 100 screws of
        // voided receipt 5.
        QCOMPARE(lines->number(0, QStringLiteral("sl")), 100.0);
    }

    if (!vendor.isEmpty()) { // Backspace forgets the vendor
        seller->setFocus();
        QTest::keyClick(seller, Qt::Key_Backspace);
        QVERIFY(seller->code().isEmpty());
        d.btnQueryClick();
        // Clearing the vendor widens the search. In the vendor row, 3 receipts come back instead
        // of 2.
        QVERIFY(pids(grid).size() > found.size());
    }
}

void TestPurchaseListScreens::listKeys()
{
    Shop shop;
    TfrmDjCgQry d;
    d.show();
    QApplication::setActiveWindow(&d);
    QVERIFY(QTest::qWaitForWindowActive(&d));
    auto *grid = child<DataGrid>(&d, "grid");
    key(&d, Qt::Key_F1);
    // F1 jumps to the start date, F2 runs the query with the moved date (receipts 3, 2, 1) and F4
    // moves focus to the grid.
    QCOMPARE(QApplication::focusWidget(), child<QDateEdit>(&d, "edtSDT"));
    child<QDateEdit>(&d, "edtSDT")->setDate(Today.addDays(-1));
    key(&d, Qt::Key_F2);
    QCOMPARE(pids(grid).size(), 3);
    key(&d, Qt::Key_F4);
    QCOMPARE(QApplication::focusWidget(), grid);
    // The vendor box's button opens the vendor picker; closing it keeps the box empty.
    QString opened;
    // The first lambda opens the picker modally. The second receives the dialog and rejects it, so
    // no vendor is picked and control returns here.
    OnNextModal<TfrmSelSeller>([&] { child<PickerEdit>(&d, "edtSeller")->button()->trigger(); },
                               [&opened](TfrmSelSeller *picker) {
                                   opened = QStringLiteral("TfrmSelSeller");
                                   picker->reject();
                               });
    QCOMPARE(opened, QStringLiteral("TfrmSelSeller"));
    QVERIFY(child<PickerEdit>(&d, "edtSeller")->code().isEmpty());
    // The modal picker took activation, so the form is made active again before the grid keys are
    // sent.
    QApplication::setActiveWindow(&d);

    // Rows read 3, 2, 1, so row 2 is receipt 1. F3 accepts the dialog with that pid as the chosen
    // document.
    grid->setCurrentRow(2);
    QTest::keyClick(grid, Qt::Key_F3);
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(d.chosenPid(), qint64(1));

    TfrmDjCgQry e;
    e.show();
    QApplication::setActiveWindow(&e);
    QVERIFY(QTest::qWaitForWindowActive(&e));
    key(&e, Qt::Key_Escape);
    QVERIFY(!e.isVisible());
    // Escape closes the list without a choice, which leaves chosenPid at 0.
    QCOMPARE(e.chosenPid(), qint64(0));
}

void TestPurchaseListScreens::stocktakeList()
{
    Shop shop;
    TfrmDjPdQry d;
    QVERIFY(!d.findChild<PickerEdit *>(QStringLiteral("edtSeller")));
    auto *grid = child<DataGrid>(&d, "grid");
    // The stocktake list has no vendor box or vendor column. Its count footer sits in column 1,
    // where the receipt list shows its label instead.
    QCOMPARE(pids(grid), QList<qint64>{4});
    QCOMPARE(grid->columnOf(QStringLiteral("sellername")), -1);
    QCOMPARE(grid->footerText(1), QStringLiteral("1")); // the count
    QCOMPARE(child<DataGrid>(&d, "gridD")->table()->number(0, QStringLiteral("sl")), -1.0);
}

// A year of receipts: the list shows its first rows at once, reads the others as it is
// scrolled to them, and counts and sums every receipt in its footer.
void TestPurchaseListScreens::receiptListOfManyDocumentsReadAsScrolled()
{
    TestDb db;
    ScriptedMessages msgs;
    SetCurrentSession({QStringLiteral("001"), QStringLiteral("admin")});
    // Twenty rows past three pages, so the table has to page and the last rows lie beyond the
    // first reads.
    const int n = 3 * RecordTable::PageRows + 20;
    {
        Transaction t;
        for (int pid = 1; pid <= n; ++pid)
            TestDb::exec(QStringLiteral("insert into djm(pid, djtype, djno, djdate, hjje, psn_dj)"
                                        " values(:p, :t, :no, :d, :je, 'admin')"),
                         {{QStringLiteral(":p"), pid},
                          {QStringLiteral(":t"), DocTypes::Purchase},
                          {QStringLiteral(":no"), QStringLiteral("CG%1").arg(pid, 5, 10, QLatin1Char('0'))},
                          {QStringLiteral(":d"), MyFun::DateText(Today)},
                          {QStringLiteral(":je"), pid % 10}});
        // All rows are committed in one transaction before the form opens, so its first query sees
        // every one.
        t.commit();
    }
    TfrmDjCgQry d;
    auto *grid = child<DataGrid>(&d, "grid");
    RecordTable *list = grid->table();
    QVERIFY(list->isPaged());
    QCOMPARE(list->rows(), n);
    QCOMPARE(grid->footerText(2), QString::number(n));
    double total = 0;
    for (int pid = 1; pid <= n; ++pid)
        total += pid % 10;
    // The footer total must cover all n receipts, including pages not yet read; it is compared
    // with the same pid % 10 sum computed above.
    QCOMPARE(grid->footerValue(grid->columnOf(QStringLiteral("hjje"))).toDouble(), total);
    // Newest first, down to the oldest; the lines follow a row far down.
    QCOMPARE(list->value(n - 1, QStringLiteral("pid")).toLongLong(), qint64(1));
    // Rows run in descending pid, so row r holds pid n − r; row 300 is pid n − 300 and the last
    // row is pid 1.
    QCOMPARE(list->value(300, QStringLiteral("pid")).toLongLong(), qint64(n - 300));
    grid->setCurrentRow(n - 2);
    QCOMPARE(grid->cellText(n - 2, grid->columnOf(QStringLiteral("djno"))), QStringLiteral("CG00002"));
    // No message was raised while the pages were read.
    QVERIFY(msgs.shown.isEmpty());
}

void TestPurchaseListScreens::summaryTotals()
{
    Shop shop;
    // A reversal of receipt 1 today takes its quantities off again.
    qint64 pid = 0;
    // The reversal's pid comes back through the out parameter, and it is 7 because the counter was
    // left at 6.
    QVERIFY(DBFun::ReverseDocument(1, nullptr, &pid));
    QCOMPARE(pid, qint64(7));
    TfrmCgSpSum w;
    auto *grid = w.grid();
    // The summary opens on the range from the first of the month to today, without querying.
    QCOMPARE(child<QDateEdit>(&w, "edtSDT")->date(), QDate(Today.year(), Today.month(), 1));
    QCOMPARE(child<QDateEdit>(&w, "edtEDT")->date(), Today);
    QVERIFY(!grid->table()->isOpen() || grid->table()->rows() == 0); // nothing until "汇总"

    child<QDateEdit>(&w, "edtSDT")->setDate(Today.addDays(-1));
    child<QPushButton>(&w, "btnQuery")->click();
    // G1: 2 + 4 - 2 (voided 100 not counted); G2: 1 + 10 - 1.
    QCOMPARE(grid->table()->rows(), 2);
    // G1 nets 2 + 4 − 2 = 4 at 2.5, giving 10.00. G2 nets 1 + 10 − 1 = 10 at 1.2, giving 12.00, so
    // the footers read 14 and 22.00.
    QCOMPARE(grid->cellText(0, 0) + " " + grid->cellText(0, 4) + " " + grid->cellText(0, 5),
             QStringLiteral("G1 4 10.00"));
    QCOMPARE(grid->cellText(1, 0) + " " + grid->cellText(1, 4) + " " + grid->cellText(1, 5),
             QStringLiteral("G2 10 12.00"));
    QCOMPARE(grid->footerText(3), QStringLiteral("合计："));
    QCOMPARE(grid->footerText(4), QStringLiteral("14"));
    QCOMPARE(grid->footerText(5), QStringLiteral("22.00"));

    // Emitting the header signal stands in for a click. The first click sorts ascending, so G1
    // (10.00) leads; the second flips the order, so G2 (12.00) leads.
    grid->horizontalHeader()->sectionClicked(5); // by amount, ascending
    QCOMPARE(grid->cellText(0, 0), QStringLiteral("G1"));
    grid->horizontalHeader()->sectionClicked(5); // descending
    QCOMPARE(grid->cellText(0, 0), QStringLiteral("G2"));

    // Only receipt 2 belongs to V02 within the range: 4 screws for 10.00. Receipt 6 is 40 days
    // back.
    child<PickerEdit>(&w, "edtSeller")->setPicked(QStringLiteral("V02"), QStringLiteral("华美建材"));
    w.btnQueryClick();
    QCOMPARE(grid->table()->rows(), 1);
    QCOMPARE(grid->footerText(5), QStringLiteral("10.00"));
}

void TestPurchaseListScreens::summaryPrintAndExport()
{
    Shop shop;
    TfrmCgSpSum w;
    w.btnQueryClick();
    // "打印" opens the preview with the range and "全部" over the list.
    OnNextModal<QWidget>([&] { child<QPushButton>(&w, "btnPrint")->click(); },
                         [](QWidget *preview) { preview->close(); });
    const QString fmt = QStringLiteral("yyyy-MM-dd");
    // %[v1] expands to the query's date range, which is still the default month-start-to-today
    // range.
    QCOMPARE(w.printer()->substitute(QStringLiteral("%[v1]")), QStringLiteral("日期：") +
                                                                   QDate(Today.year(), Today.month(), 1).toString(fmt) +
                                                                   " 至 " + Today.toString(fmt));
    QCOMPARE(w.printer()->substitute(QStringLiteral("%[v2]")), QStringLiteral("厂商：全部"));
    child<PickerEdit>(&w, "edtSeller")->setPicked(QStringLiteral("V01"), QStringLiteral("华强五金"));
    // preparePrint refreshes the substitutions without opening a preview, so the newly picked
    // vendor shows in %[v2].
    w.preparePrint();
    QCOMPARE(w.printer()->substitute(QStringLiteral("%[v2]")), QStringLiteral("厂商：华强五金"));
    const QString pdf = shop.testDb.dir() + QStringLiteral("/sum.pdf");
    QVERIFY(w.printer()->printToPdf(pdf));
    QVERIFY(QFileInfo(pdf).size() > 0);

    // The save name is given without an extension; the check below expects the export to add
    // .xlsx.
    const QString xlsx = shop.testDb.dir() + QStringLiteral("/sum");
    SetSaveNameAsker([&xlsx](QWidget *, const QString &) { return xlsx; });
    ExportGridToExcel(w.grid(), &w);
    // The asker is reset so later code gets the normal save prompt instead of this fixed path.
    SetSaveNameAsker({});
    QVERIFY(QFileInfo::exists(xlsx + QStringLiteral(".xlsx")));
}

QTEST_MAIN(TestPurchaseListScreens)
#include "tst_PurchaseListScreens.moc"
