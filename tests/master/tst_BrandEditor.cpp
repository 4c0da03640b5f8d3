// The brand editor: rows edited in place, the checks before a row is stored, deletion and
// the question on close.
#include "Brand.h"
#include "DataGrid.h"
#include "Messages.h"
#include "RecordTable.h"
#include "RowEditor.h"
#include "TestDb.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

namespace {

// Types `value` into the cell of `field` in the grid's current row, as the cell editor does.
bool typeCell(TfrmBrand &d, const char *field, const QString &value)
{
    const QModelIndex at = d.grid->model()->index(d.grid->currentRow(), d.grid->columnOf(QLatin1String(field)));
    return d.grid->model()->setData(at, value, Qt::EditRole);
}

QString brands()
{
    return TestDb::dump({QStringLiteral("brand")});
}

} // namespace

class TestBrandEditor : public QObject {
    Q_OBJECT
private slots:
    void addRefusalsInOrder_data();
    void addRefusalsInOrder();
    void modifyCancelAndCodeFixed();
    void deleteAndClose();
    void refusalFocusesTheNamedCell();
};

void TestBrandEditor::addRefusalsInOrder_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::newRow("no code") << ""
                             << ""
                             << "编码不能为空";
    QTest::newRow("no name") << "B9"
                             << ""
                             << "名称不能为空";
    QTest::newRow("code exists") << "B1"
                                 << "x"
                                 << "编码已存在";
}

void TestBrandEditor::addRefusalsInOrder()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, message);
    TestDb db;
    TestDb::exec(QStringLiteral("insert into brand(brandno,brandname) values('B1','甲')"));
    const QString before = brands();
    ScriptedMessages msgs;
    TfrmBrand d;
    d.btnAppend->click();
    QCOMPARE(d.qry->rows(), 2);
    QVERIFY(!d.btnAppend->isEnabled() && d.btnSave->isEnabled());
    QVERIFY(typeCell(d, "brandno", code));
    QVERIFY(typeCell(d, "brandname", name));
    d.btnSave->click();
    QCOMPARE(msgs.texts(), QStringList{message});
    QCOMPARE(msgs.shown.first().caption, QStringLiteral("提示"));
    QCOMPARE(msgs.shown.first().icon, MsgIcon::Error);
    QCOMPARE(brands(), before);
    QCOMPARE(d.rows->state(), RowEditor::State::Insert); // the input stays to be corrected
    QVERIFY(typeCell(d, "brandno", QStringLiteral("B2")));
    QVERIFY(typeCell(d, "brandname", QStringLiteral("乙")));
    d.btnSave->click();
    QCOMPARE(d.rows->state(), RowEditor::State::Browse);
    QCOMPARE(TestDb::value(QStringLiteral("select brandname from brand where brandno='B2'")).toString(),
             QStringLiteral("乙"));
    QCOMPARE(d.qry->text(d.grid->currentRow(), QStringLiteral("brandno")), QStringLiteral("B2"));
}

void TestBrandEditor::modifyCancelAndCodeFixed()
{
    TestDb db;
    TestDb::exec(QStringLiteral("insert into brand(brandno,brandname) values('B1','甲'),('B2','乙')"));
    ScriptedMessages msgs;
    TfrmBrand d;
    QCOMPARE(d.windowTitle(), QStringLiteral("品牌设置"));
    QVERIFY(!typeCell(d, "brandno", QStringLiteral("X")));   // a stored code never changes
    QVERIFY(typeCell(d, "brandname", QStringLiteral("丙"))); // typing starts editing
    QCOMPARE(d.rows->state(), RowEditor::State::Edit);
    d.btnCancel->click();
    QCOMPARE(d.qry->text(0, QStringLiteral("brandname")), QStringLiteral("甲"));
    QVERIFY(d.btnMdy->isEnabled());
    d.btnMdy->click();
    QVERIFY(typeCell(d, "brandname", QStringLiteral("丁")));
    // Moving to another row stores the edited one.
    d.grid->setCurrentRow(1);
    QCOMPARE(TestDb::value(QStringLiteral("select brandname from brand where brandno='B1'")).toString(),
             QStringLiteral("丁"));
    QCOMPARE(d.rows->state(), RowEditor::State::Browse);
    // A refused store keeps the user on the row.
    d.grid->setCurrentRow(1);
    QVERIFY(typeCell(d, "brandname", QString()));
    d.grid->setCurrentRow(0);
    QCOMPARE(msgs.texts(), QStringList{"名称不能为空"});
    QCOMPARE(d.grid->currentRow(), 1);
    QCOMPARE(d.rows->state(), RowEditor::State::Edit);
}

void TestBrandEditor::deleteAndClose()
{
    TestDb db;
    TestDb::exec(QStringLiteral("insert into brand(brandno,brandname) values('B1','甲'),('B2','乙')"));
    TestDb::exec(QStringLiteral("insert into goods(spno,spname,brandno) values('G1','g','B1')"));
    ScriptedMessages msgs;
    {
        TfrmBrand d;
        d.btnDel->click(); // B1 is used by goods
        d.grid->setCurrentRow(1);
        msgs.answers = {false, true};
        d.btnDel->click();
        QCOMPARE(d.qry->rows(), 2);
        d.btnDel->click();
        QCOMPARE(msgs.texts(), (QStringList{"正在使用，不允许删除！", "确认要删除吗？", "确认要删除吗？"}));
        QCOMPARE(msgs.shown.first().icon, MsgIcon::Information);
        QCOMPARE(d.qry->rows(), 1);
        QCOMPARE(TestDb::value(QStringLiteral("select count(*) from brand")).toInt(), 1);
    }
    msgs.clear();
    TfrmBrand d;
    d.show();
    d.btnExit->click(); // nothing changed: closes without asking
    QVERIFY(!d.isVisible());
    QVERIFY(msgs.shown.isEmpty());
    d.show();
    d.btnAppend->click();
    QVERIFY(typeCell(d, "brandno", QStringLiteral("B3")));
    msgs.answers = {true, false};
    d.btnExit->click(); // Yes, but the name is missing: stays open
    QVERIFY(d.isVisible());
    d.btnExit->click(); // No: the new row is dropped
    QVERIFY(!d.isVisible());
    QCOMPARE(msgs.texts(), (QStringList{"数据已修改，是否保存？", "名称不能为空", "数据已修改，是否保存？"}));
    QCOMPARE(TestDb::value(QStringLiteral("select count(*) from brand")).toInt(), 1);
}

void TestBrandEditor::refusalFocusesTheNamedCell()
{
    // Typed as a user does: code, Enter, Enter on the empty name. After "名称不能为空" the
    // cursor stands in the 品牌名称 cell, so the next keys give the name, not a new code.
    TestDb db;
    ScriptedMessages msgs;
    TfrmBrand d;
    d.show();
    d.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    d.btnAppend->click();
    QCOMPARE(d.focusWidget(), d.grid);
    auto typeAndEnter = [&](const QString &text) {
        QTest::keyClick(d.grid, text.at(0).toLatin1());
        QWidget *editor = QApplication::focusWidget();
        QVERIFY(editor != d.grid);
        QTest::keyClicks(editor, text.mid(1));
        QTest::keyClick(editor, Qt::Key_Return);
    };
    typeAndEnter(QStringLiteral("B9"));
    QCOMPARE(d.grid->currentIndex().column(), d.grid->columnOf(QStringLiteral("brandname")));
    QTest::keyClick(d.grid, Qt::Key_Return); // the name left empty
    QCOMPARE(msgs.texts(), QStringList{"名称不能为空"});
    QCOMPARE(d.grid->currentIndex().column(), d.grid->columnOf(QStringLiteral("brandname")));
    QCOMPARE(QApplication::focusWidget(), d.grid);
    typeAndEnter(QStringLiteral("Nike"));
    QCOMPARE(d.rows->state(), RowEditor::State::Browse);
    QCOMPARE(TestDb::value(QStringLiteral("select brandname from brand where brandno='B9'")).toString(),
             QStringLiteral("Nike"));
    QCOMPARE(msgs.texts(), QStringList{"名称不能为空"});
}

QTEST_MAIN(TestBrandEditor)
#include "tst_BrandEditor.moc"
