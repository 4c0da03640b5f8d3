/*
 * Tests the settings that decide which grid columns show. LoadColumnSettings reads one colN value
 * for each column index from the section named for a screen, with 0 hiding that column. The
 * TfrmSetup dialog lists the grid's columns with check boxes; each tick changes the grid at once
 * and writes the value back. InstallListMenu gives a grid its context-menu actions. Each test
 * opens its own TestDb, so settings start out empty.
 */
#include "DataGrid.h"
#include "IniFile.h"
#include "RecordTable.h"
#include "Setup.h"
#include "TestDb.h"

#include <QAction>
#include <QListWidget>
#include <QtTest>

class TestColumnSetup : public QObject {
    Q_OBJECT
private slots:
    void storedSettingsDecideVisibility();
    void tickingAppliesAtOnceAndIsStored();
    void escCloses();
    void twoLevelTitlesNamedWhole();
    void listMenu();
};

static void threeColumns(DataGrid &g)
{
    // Three columns at indexes 0 to 2, stored as col0 to col2.
    g.setColumns({GridColumn("spno", "商品编码"), GridColumn("spname", "商品名称"), GridColumn("sl", "数量")});
}

void TestColumnSetup::storedSettingsDecideVisibility()
{
    TestDb db; // a fresh program folder without jxct.ini
    DataGrid g;
    threeColumns(g);
    // Nothing stored yet: every column shows.
    LoadColumnSettings("KcQry", &g);
    QVERIFY(g.isColumnVisible(0) && g.isColumnVisible(1) && g.isColumnVisible(2));
    WriteIniInt("KcQry", "col1", 0);
    WriteIniInt("LsspQry", "col0", 0); // another screen's settings do not count
    // The settings are read on load, so a fresh grid is loaded to see the stored col1 = 0.
    DataGrid again;
    threeColumns(again);
    LoadColumnSettings("KcQry", &again);
    QVERIFY(again.isColumnVisible(0));
    QVERIFY(!again.isColumnVisible(1));
    QVERIFY(again.isColumnVisible(2));
}

void TestColumnSetup::tickingAppliesAtOnceAndIsStored()
{
    TestDb db;
    // col2 is stored hidden before the grid loads, so the dialog opens with it unticked.
    WriteIniInt("LsspSum", "col2", 0);
    DataGrid g;
    threeColumns(g);
    LoadColumnSettings("LsspSum", &g);
    TfrmSetup dlg;
    dlg.setSection("LsspSum");
    dlg.setGrid(&g);
    dlg.show();
    QCOMPARE(dlg.windowTitle(), QString("项目显示设置"));
    QListWidget *list = dlg.findChild<QListWidget *>("list");
    QVERIFY(list);
    QCOMPARE(list->count(), 3);
    QCOMPARE(list->item(1)->text(), QString("商品名称"));
    QCOMPARE(list->item(1)->checkState(), Qt::Checked);
    QCOMPARE(list->item(2)->checkState(), Qt::Unchecked);

    list->item(0)->setCheckState(Qt::Unchecked);
    QVERIFY(!g.isColumnVisible(0));
    // The default of 1 shows the 0 was really written, not just absent.
    QCOMPARE(ReadIniInt("LsspSum", "col0", 1), 0);
    list->item(2)->setCheckState(Qt::Checked);
    QVERIFY(g.isColumnVisible(2));
    QCOMPARE(ReadIniInt("LsspSum", "col2", 0), 1);
    QCOMPARE(ReadIniInt("LsspSum", "col1", 0), 1); // every tick is stored

    // The screen opened again keeps the choice.
    DataGrid reopened;
    threeColumns(reopened);
    LoadColumnSettings("LsspSum", &reopened);
    QVERIFY(!reopened.isColumnVisible(0));
    QVERIFY(reopened.isColumnVisible(2));
}

void TestColumnSetup::twoLevelTitlesNamedWhole()
{
    TestDb db;
    DataGrid g;
    // The three band columns get band titles, shown in the list as band and title joined by a
    // dash.
    g.setColumns({GridColumn("spno", "商品编码"), GridColumn("qcsl", "数量").inBand("期初"),
                  GridColumn("qcje", "成本金额").inBand("期初"), GridColumn("rksl", "数量").inBand("入库")});
    TfrmSetup dlg;
    dlg.setSection("KcSumCb");
    dlg.setGrid(&g);
    dlg.show();
    QListWidget *list = dlg.findChild<QListWidget *>("list");
    QVERIFY(list);
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    QCOMPARE(texts, QStringList({"商品编码", "期初-数量", "期初-成本金额", "入库-数量"}));
}

void TestColumnSetup::escCloses()
{
    TestDb db;
    DataGrid g;
    threeColumns(g);
    TfrmSetup dlg;
    dlg.setSection("KcQry");
    dlg.setGrid(&g);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QTest::keyClick(dlg.findChild<QListWidget *>("list"), Qt::Key_Escape);
    QVERIFY(!dlg.isVisible());
}

void TestColumnSetup::listMenu()
{
    DataGrid withSetup, exportOnly;
    // With a section the grid gets two actions. With an empty section it gets only the export,
    // without the setup entry.
    InstallListMenu(&withSetup, "KcQry");
    InstallListMenu(&exportOnly, QString());
    QCOMPARE(withSetup.contextMenuPolicy(), Qt::ActionsContextMenu);
    QCOMPARE(withSetup.actions().size(), 2);
    QCOMPARE(withSetup.findChild<QAction *>("N1")->text(), QString("设置显示项目"));
    QCOMPARE(withSetup.findChild<QAction *>("Excel1")->text(), QString("导出到 Excel"));
    QCOMPARE(exportOnly.actions().size(), 1);
    QVERIFY(!exportOnly.findChild<QAction *>("N1"));
}

QTEST_MAIN(TestColumnSetup)
#include "tst_ColumnSetup.moc"
