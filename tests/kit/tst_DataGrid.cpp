/*
 * Tests DataGrid, a table view that shows the rows of a RecordTable through GridColumn
 * definitions. Each test builds a RecordTable, then gives the grid its columns with setColumns,
 * then attaches the table with setTable. It then reads back what the grid derives from the table:
 * cell text and alignment, footer sums, row colours, sort order, current row, header height,
 * editability and column widths. Several tests change the table after attaching it to check that
 * the grid follows each change. Tests that need SQL queries create a TestDb first.
 */
#include "DataGrid.h"
#include "RecordTable.h"
#include "Sql.h"
#include "TestDb.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

class TestDataGrid : public QObject {
    Q_OBJECT
private slots:
    void cellText_data();
    void cellText();
    void alignmentNumbersRightTextLeft();
    void footerSumsCountsAndTexts();
    void rowColours();
    void sortByClickingTitle();
    void currentRowAndKeysFromAnotherBox();
    void bandTitlesDoubleTheHeader();
    void readOnlyUnlessAsked();
    void bigListFillsWhole();
    void screenTableGoingFirstIsLetGoQuietly();
    void numbersShowWhole();
};

// Each row gives a stored value, a field type, a column format and the exact text the grid must
// show. The "half rounds away" row works because the double nearest 2.675 lies slightly below it,
// so plain binary rounding would give 2.67, yet 2.68 is expected.
void TestDataGrid::cellText_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("shown");
    const int F = int(FieldType::Float), T = int(FieldType::Text);
    QTest::newRow("two decimals") << QVariant(1.5) << F << "0.00"
                                  << "1.50";
    QTest::newRow("half rounds away") << QVariant(2.675) << F << "0.00"
                                      << "2.68";
    // A value that rounds to zero under the format must not show a leading minus sign.
    QTest::newRow("no minus zero") << QVariant(-0.001) << F << "0.00"
                                   << "0.00";
    // With "0.####" the decimals are optional, so trailing zeros and the decimal point disappear;
    // 1.23456 keeps four decimals, rounding to 1.2346.
    QTest::newRow("optional decimals whole") << QVariant(3.0) << F << "0.####"
                                             << "3";
    QTest::newRow("optional decimals cut") << QVariant(1.23456) << F << "0.####"
                                           << "1.2346";
    QTest::newRow("thousands") << QVariant(-1234567.891) << F << "#,##0.00"
                               << "-1,234,567.89";
    // Either side of where amounts are formatted the fast way (below 1e11): the same text.
    for (const auto &[v, fmt, text] :
         {std::tuple{99999999999.995, "#,##0.00", "100,000,000,000.00"},
          std::tuple{-123456789012.345, "#,##0.00", "-123,456,789,012.35"},
          std::tuple{-999999.994, "#,##0.00", "-999,999.99"}, std::tuple{123.0, "#,##0.00", "123.00"},
          std::tuple{-0.00004, "0.####", "0"}, std::tuple{-0.5, "0.00", "-0.50"},
          std::tuple{1e20, "#,##0", "100,000,000,000,000,000,000"}, std::tuple{-0.0, "", "0"},
          std::tuple{-1234567.25, "", "-1234567.25"}, std::tuple{1e15, "", "1e+15"}})
        QTest::addRow("%s %s", fmt, text) << QVariant(v) << F << fmt << text;
    // An empty format means general formatting, which must hide binary noise: 0.1 + 0.2 is stored
    // as 0.30000000000000004, yet the expected text is 0.3.
    QTest::newRow("general, no binary noise") << QVariant(0.1 + 0.2) << F << ""
                                              << "0.3";
    QTest::newRow("general whole") << QVariant(1000000.0) << F << ""
                                   << "1000000";
    // A null value shows as empty text even when the column has a numeric format.
    QTest::newRow("empty number") << QVariant() << F << "0.00"
                                  << "";
    // A date format applied to a text field holding a date and time shows the date part only.
    QTest::newRow("date of a stored time") << QVariant("2024-03-05 10:20:30") << T << "yyyy-MM-dd"
                                           << "2024-03-05";
    // Text fields ignore numeric look: leading zeros stay.
    QTest::newRow("text as is") << QVariant("0010") << T << ""
                                << "0010";
}

// Both the grid's own cellText and the model's display data for the same index must give the
// expected text, so the two paths cannot drift apart.
void TestDataGrid::cellText()
{
    QFETCH(QVariant, value);
    QFETCH(int, type);
    QFETCH(QString, format);
    QFETCH(QString, shown);
    RecordTable t;
    t.setFields({{"v", FieldType(type)}});
    t.setValue(t.appendRow(), 0, value);
    DataGrid g;
    g.setColumns({GridColumn("v", "值", 80, format)});
    g.setTable(&t);
    QCOMPARE(g.cellText(0, 0), shown);
    QCOMPARE(g.model()->index(0, 0).data().toString(), shown);
}

// Without an explicit alignment, text fields align left and Float fields align right; aligned()
// overrides this even on a text field.
void TestDataGrid::alignmentNumbersRightTextLeft()
{
    RecordTable t;
    t.setFields({{"spno", FieldType::Text}, {"sl", FieldType::Float}});
    DataGrid g;
    g.setColumns(
        {GridColumn("spno", "编码"), GridColumn("sl", "数量"), GridColumn("spno", "居中").aligned(Qt::AlignHCenter)});
    g.setTable(&t);
    QCOMPARE(g.cellAlignment(0) & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    QCOMPARE(g.cellAlignment(1) & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    QCOMPARE(g.cellAlignment(2) & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
}

// Builds a three-row table parented to the test object, with one empty quantity and one empty
// amount. The sums below trace these values: sl is 2 + (empty) + (-1) = 1, and je is 10.005 + 5 +
// (empty) = 15.005.
static RecordTable *linesTable(QObject *parent)
{
    auto *t = new RecordTable(parent);
    t->setFields({{"djno", FieldType::Text}, {"sl", FieldType::Float}, {"je", FieldType::Float}});
    const QList<QVariantList> rows = {{"A1", 2.0, 10.005}, {"A2", QVariant(), 5.0}, {"A3", -1.0, QVariant()}};
    for (const QVariantList &r : rows) {
        const int i = t->appendRow();
        for (int f = 0; f < 3; ++f)
            t->setValue(i, f, r[f]);
    }
    return t;
}

// The footer has a fixed text, a row count and sums that use either the column's format or one
// given to sumFooter. The footer must recompute on every edit, removal, append and close.
void TestDataGrid::footerSumsCountsAndTexts()
{
    RecordTable *t = linesTable(this);
    DataGrid g;
    g.setColumns({GridColumn("djno", "单据编号").textFooter("条数："), GridColumn("djno", "条数").countFooter(),
                  GridColumn("sl", "数量").sumFooter(), GridColumn("je", "金额", 80, "0.00").sumFooter(),
                  GridColumn("je", "金额2").sumFooter("0.0")});
    g.setTable(t);
    QVERIFY(g.hasFooter());
    QCOMPARE(g.footerText(0), QString("条数："));
    QCOMPARE(g.footerAlignment(0), Qt::Alignment(Qt::AlignRight));
    QCOMPARE(g.footerText(1), QString("3"));
    QCOMPARE(g.footerText(2), QString("1"));     // the empty quantity counts as 0
    QCOMPARE(g.footerText(3), QString("15.01")); // the column's format
    QCOMPARE(g.footerText(4), QString("15.0"));  // the footer's own format
    // The footer follows the rows.
    t->setValue(1, "sl", 4);
    // Row 1's quantity becomes 4, so the sum is 2 + 4 - 1 = 5.
    QCOMPARE(g.footerText(2), QString("5"));
    t->removeRow(0);
    // Removing row A1 drops the count to 2 and the amount sum to 5 + (empty) = 5.00.
    QCOMPARE(g.footerText(1), QString("2"));
    QCOMPARE(g.footerText(3), QString("5.00"));
    t->setValue(t->appendRow(), "je", 1);
    // The appended row adds 1 to the amount sum, giving 6.00.
    QCOMPARE(g.footerText(3), QString("6.00"));
    // A list whose query has not run shows no sums.
    t->close();
    // Once the table is closed, sums go empty, but fixed footer text stays.
    QCOMPARE(g.footerText(3), QString());
    QCOMPARE(g.footerText(0), QString("条数："));
    // The footer stays on screen under the rows.
    g.resize(500, 300);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    auto *footer = g.findChild<QWidget *>("footer");
    QVERIFY(footer && footer->isVisible());
    // The footer widget, found by its object name, must lie below the viewport and inside the
    // grid's own height.
    QVERIFY(footer->geometry().top() > g.viewport()->geometry().bottom());
    QVERIFY(footer->geometry().bottom() < g.height());
}

void TestDataGrid::rowColours()
{
    RecordTable *t = linesTable(this);
    DataGrid g;
    g.setColumns({GridColumn("djno", "单据编号"), GridColumn("sl", "数量")});
    g.setTable(t);
    // The colour callback gets the table and the row. Returning an invalid QColor leaves
    // ForegroundRole unset; only row A3, whose quantity is -1, turns red.
    g.setRowColor([](const RecordTable &tb, int r) { return tb.number(r, "sl") < 0 ? QColor(Qt::red) : QColor(); });
    QVERIFY(!g.model()->index(0, 0).data(Qt::ForegroundRole).isValid());
    QCOMPARE(g.model()->index(2, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
}

// Clicking a header title sorts the table itself, not just the view, because order() reads the
// rows straight from t.
void TestDataGrid::sortByClickingTitle()
{
    RecordTable *t = linesTable(this);
    DataGrid g;
    g.setColumns({GridColumn("djno", "单据编号"), GridColumn("je", "金额", 80, "0.00")});
    g.setTable(t);
    g.resize(400, 200);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    // Row 1 is A2. A2 stays in the middle in both sort orders, and the current row must stay on
    // it.
    g.setCurrentRow(1); // A2
    auto clickTitle = [&](int col) {
        QHeaderView *h = g.horizontalHeader();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(col) + 10, h->height() / 2));
    };
    auto order = [&] {
        QStringList s;
        for (int r = 0; r < t->rows(); ++r)
            s << t->text(r, "djno");
        return s;
    };
    clickTitle(1); // not sortable unless asked
    QCOMPARE(order(), QStringList({"A1", "A2", "A3"}));
    g.setSortable(true);
    clickTitle(1);
    // Ascending by amount puts the empty A3 first, then A2 at 5, then A1 at 10.005.
    QCOMPARE(order(), QStringList({"A3", "A2", "A1"})); // empty first, 5 before 10.005
    QCOMPARE(t->text(g.currentRow(), "djno"), QString("A2"));
    clickTitle(1); // again: the other way
    QCOMPARE(order(), QStringList({"A1", "A2", "A3"}));
    QCOMPARE(g.horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
}

// navigateKey moves the current row even while another widget, here a search box, has focus. It
// returns true for Up and Down and false for keys it does not handle.
void TestDataGrid::currentRowAndKeysFromAnotherBox()
{
    TestDb db;
    RecordTable t;
    DataGrid g;
    g.setColumns({GridColumn("n", "序号")});
    g.setTable(&t);
    QSignalSpy rowSpy(&g, &DataGrid::currentRowChanged);
    SqlQuery q("select 1 as n union all select 2 union all select 3");
    q.exec();
    t.load(q);
    // A list that is loaded starts on its first row and says so (detail lists reload).
    QCOMPARE(g.currentRow(), 0);
    QVERIFY(!rowSpy.isEmpty());
    QCOMPARE(rowSpy.last().at(0).toInt(), 0);

    QLineEdit search;
    search.setFocus();
    QVERIFY(g.navigateKey(Qt::Key_Down));
    QVERIFY(g.navigateKey(Qt::Key_Down));
    // Pressing Down on the last row leaves the row unchanged but still reports the key as handled.
    QVERIFY(g.navigateKey(Qt::Key_Down)); // stays on the last row
    QCOMPARE(g.currentRow(), 2);
    QCOMPARE(rowSpy.last().at(0).toInt(), 2);
    QVERIFY(g.navigateKey(Qt::Key_Up));
    QCOMPARE(g.currentRow(), 1);
    QVERIFY(!g.navigateKey(Qt::Key_Left));
    QCOMPARE(g.selectionModel()->selectedRows().size(), 1); // the whole row is selected

    // Closing the table sets the current row to -1 and emits currentRowChanged with -1.
    t.close();
    QCOMPARE(g.currentRow(), -1);
    QCOMPARE(rowSpy.last().at(0).toInt(), -1);
    QVERIFY(g.navigateKey(Qt::Key_Down)); // nothing to move, nothing breaks
}

// Putting any column into a band gives the header a second row of band titles, so its size hint is
// exactly twice that of a header without bands.
void TestDataGrid::bandTitlesDoubleTheHeader()
{
    RecordTable t;
    t.setFields({{"spno", FieldType::Text}, {"qcsl", FieldType::Float}, {"qcje", FieldType::Float}});
    DataGrid plain, banded;
    plain.setColumns({GridColumn("spno", "商品编码"), GridColumn("qcsl", "数量"), GridColumn("qcje", "成本金额")});
    banded.setColumns({GridColumn("spno", "商品编码"), GridColumn("qcsl", "数量").inBand("期初"),
                       GridColumn("qcje", "成本金额").inBand("期初")});
    QVERIFY(!plain.hasBands());
    QVERIFY(banded.hasBands());
    QCOMPARE(banded.horizontalHeader()->sizeHint().height(), 2 * plain.horizontalHeader()->sizeHint().height());
}

// A grid starts read-only. After setReadOnly(false), only columns marked editing() accept edits,
// and the table's edit hook can still refuse a value.
void TestDataGrid::readOnlyUnlessAsked()
{
    RecordTable *t = linesTable(this);
    DataGrid g;
    g.setColumns({GridColumn("djno", "单据编号"), GridColumn("sl", "数量", 80, "0.00").editing().sumFooter()});
    g.setTable(t);
    const QModelIndex sl = g.model()->index(0, 1);
    QVERIFY(g.isReadOnly());
    QVERIFY(!(g.model()->flags(sl) & Qt::ItemIsEditable));
    QVERIFY(!g.model()->setData(sl, 7.0));
    g.setReadOnly(false);
    QVERIFY(g.model()->flags(sl) & Qt::ItemIsEditable);
    QVERIFY(!(g.model()->flags(g.model()->index(0, 0)) & Qt::ItemIsEditable));
    // The hook accepts only positive numbers, so -3 is refused and 7 is stored.
    t->setEditHook([](int, int, QVariant &v) { return v.toDouble() > 0; });
    QVERIFY(!g.model()->setData(sl, -3.0));
    QVERIFY(g.model()->setData(sl, 7.0));
    QCOMPARE(t->number(0, "sl"), 7.0);
    // After the edit the quantities are 7, (empty) and -1, so the footer sum is 6.00.
    QCOMPARE(g.footerText(1), QString("6.00"));
}

// The recursive query makes 100000 rows. spno is the last six digits of 1000000 + x, so the final
// row shows 100000.
void TestDataGrid::bigListFillsWhole()
{
    TestDb db;
    SqlQuery q(
        "with recursive c(x) as (select 1 union all select x + 1 from c where x < 100000) "
        "select substr(cast(1000000 + x as text), 2) as spno, 'goods ' || x as spname, x * 0.5 as sl, x * 1.25 as je, "
        "'2024-01-01 10:00:00' as djdate from c");
    q.exec();
    RecordTable t;
    DataGrid g;
    g.setColumns({GridColumn("spno", "商品编码"), GridColumn("spname", "商品名称"),
                  GridColumn("sl", "数量").sumFooter(), GridColumn("je", "金额", 80, "0.00").sumFooter(),
                  GridColumn("djdate", "日期", 100, "yyyy-MM-dd")});
    g.setTable(&t);
    g.resize(700, 400);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    // How fast it fills is the benchmark's business (jxc-bench-ui --screens); here: all of it, summed.
    t.load(q);
    // The amount sum is 1.25 × (1 + … + 100000) = 1.25 × 5000050000 = 6250062500.
    QCOMPARE(g.footerText(3), QString("6250062500.00"));
    QCoreApplication::processEvents();
    QCOMPARE(t.rows(), 100000);
    QCOMPARE(g.cellText(99999, 0), QString("100000"));
}

// A ten-digit amount, however it arrives (rows read, a cell typed, a row added), shows whole in
// its cell and in the footer; columns never become narrower than they were made.
void TestDataGrid::numbersShowWhole()
{
    // The table starts with short values, so the columns keep their given widths. Each long
    // number, whether typed, appended or loaded, must widen its column instead of being cut off.
    TestDb db;
    RecordTable *t = linesTable(this);
    DataGrid g;
    g.setColumns({GridColumn("djno", "单据编号", 60), GridColumn("sl", "数量", 40).sumFooter(),
                  GridColumn("je", "金额", 60, "0.00").editing().sumFooter()});
    g.setTable(t);
    g.resize(400, 200);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    const QWidget *footer = g.findChild<QWidget *>("footer");
    QVERIFY(footer);
    // A cell counts as whole when its text advance plus 6 pixels fits the cell rect. The footer
    // needs its text plus 8 pixels to fit the column width.
    const auto shownWhole = [&](int col) {
        for (int r = 0; r < t->rows(); ++r) {
            const QString text = g.cellText(r, col);
            const QRect cell = g.visualRect(g.model()->index(r, col));
            if (g.fontMetrics().horizontalAdvance(text) + 6 > cell.width()) {
                qWarning() << "cell" << r << col << text << cell.width();
                return false;
            }
        }
        const QString sum = g.footerText(col);
        if (footer->fontMetrics().horizontalAdvance(sum) + 8 > g.columnWidth(col)) {
            qWarning() << "footer" << col << sum << g.columnWidth(col);
            return false;
        }
        return true;
    };
    QCOMPARE(g.columnWidth(1), 40); // short numbers: as made
    QCOMPARE(g.columnWidth(2), 60);
    // Typed into a cell.
    g.setReadOnly(false);
    // This value goes in through the model, the path an editor uses, so the grid must widen column
    // 2 on an edit.
    QVERIFY(g.model()->setData(g.model()->index(0, 2), 9999999000.0));
    QVERIFY(shownWhole(2));
    // A row added, then the rows read again.
    const int row = t->appendRow();
    t->setValue(row, 1, 1234567890.125);
    QVERIFY(shownWhole(1));
    QVERIFY(shownWhole(2));
    // Loading replaces the rows with a single row whose numbers are ten digits long, so the widths
    // must adapt on a load too.
    SqlQuery q("select 'B1' as djno, 9999999999.5 as sl, -9999999000.99 as je");
    q.exec();
    t->load(q);
    QVERIFY(shownWhole(1));
    QVERIFY(shownWhole(2));
    QCOMPARE(g.cellText(0, 2), QString("-9999999000.99"));
}

QTEST_MAIN(TestDataGrid)
void TestDataGrid::screenTableGoingFirstIsLetGoQuietly()
{
    // A screen creates its table before its grid, so the table goes first when the screen is
    // destroyed: the grid forgets it without telling the screen of a row change.
    QWidget screen;
    // The table is created before the grid under the same parent, and here it is deleted
    // explicitly first.
    auto *t = new RecordTable(&screen);
    t->setFields({{"spno", FieldType::Text}});
    t->setValue(t->appendRow(), 0, QStringLiteral("A1"));
    auto *g = new DataGrid(&screen);
    g->setColumns({GridColumn("spno", "编码")});
    g->setTable(t);
    g->setCurrentRow(0);
    QSignalSpy rowChanges(g, &DataGrid::currentRowChanged);
    // Deleting the table must detach it from the grid without emitting currentRowChanged.
    delete t;
    QVERIFY(!g->table());
    QCOMPARE(rowChanges.count(), 0);
    // With the table gone, the model has no rows, and cellText on row 0 returns empty text instead
    // of reading freed memory.
    QCOMPARE(g->model()->rowCount(), 0);
    QCOMPARE(g->cellText(0, 0), QString());
}

#include "tst_DataGrid.moc"
