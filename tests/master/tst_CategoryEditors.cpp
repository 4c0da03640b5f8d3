// The goods and vendor category editors: buttons by state, every refusal of 保存 and 删除 in
// its order, and the tree after a save or a deletion.
#include "CategoryEditor.h"
#include "CategoryTree.h"
#include "GoodsType.h"
#include "Messages.h"
#include "SellerType.h"
#include "TestDb.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Snapshots both category tables, so a refusal in either editor can be shown to have written
// nothing to either table.
QString dumpTypes()
{
    return TestDb::dump({QStringLiteral("goodstype"), QStringLiteral("sellertype")});
}

} // namespace

class TestCategoryEditors : public QObject {
    Q_OBJECT
private slots:
    void addRefusals_data();
    void addRefusals();
    void addModifyAndButtons();
    void deleteRefusalsAndParentSelected();
    void vendorEditorDialog();
};

// `focus` is the object name of the widget that should hold focus after the refusal. Rows follow
// the order the checks run: "010" is stored yet fits no level, and it is refused as existing, so
// existence is checked before the rule.
void TestCategoryEditors::addRefusals_data()
{
    QTest::addColumn<bool>("goods");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("empty code") << true << ""
                                << ""
                                << "编码不能为空"
                                << "edtNo";
    QTest::newRow("empty name") << true << "09"
                                << ""
                                << "名称不能为空"
                                << "edtName";
    QTest::newRow("code exists before the rule") << true << "010"
                                                 << "x"
                                                 << "编码已存在，不能重复"
                                                 << "edtNo";
    QTest::newRow("fits no level") << true << "011"
                                   << "x"
                                   << "编码不符合规则"
                                   << "edtNo";
    QTest::newRow("parent missing") << true << "0301"
                                    << "x"
                                    << "上级编码不存在"
                                    << "edtNo";
    // "02" holds goods item G1 and vendor S1, so "0201" is refused under either editor.
    QTest::newRow("parent holds goods") << true << "0201"
                                        << "x"
                                        << "上级编码已包含商品"
                                        << "edtNo";
    QTest::newRow("parent holds vendors") << false << "0201"
                                          << "x"
                                          << "上级编码已包含厂商"
                                          << "edtNo";
}

// Each row builds both editors on the same fixture and drives the one chosen by `goods`, calling
// its click handlers directly.
void TestCategoryEditors::addRefusals()
{
    QFETCH(bool, goods);
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    TestDb db;
    // "010" is stored but fits no level.
    for (const char *t : {"goodstype", "sellertype"})
        TestDb::exec(QStringLiteral("insert into %1(typeno,typename) values('01','a'),('010','bad'),('02','b')")
                         .arg(QLatin1String(t)));
    TestDb::exec(QStringLiteral("insert into goods(spno,spname,typeno) values('G1','g','02')"));
    TestDb::exec(QStringLiteral("insert into seller(sellerno,sellername,typeno) values('S1','s','02')"));
    const QString before = dumpTypes();
    ScriptedMessages msgs;
    TfrmGoodsType page;
    TfrmSellerType dialog;
    CategoryEditor *e = goods ? page.editor : dialog.editor;
    QWidget *w = goods ? static_cast<QWidget *>(&page) : &dialog;
    w->show();
    e->btnAppendClick();
    e->edtNo->setText(code);
    e->edtName->setText(name);
    e->btnSaveClick();
    QCOMPARE(msgs.texts(), QStringList{message});
    QCOMPARE(msgs.shown.first().caption, QStringLiteral("提示"));
    QCOMPARE(msgs.shown.first().icon, MsgIcon::Information);
    QCOMPARE(dumpTypes(), before);
    // A refusal keeps the state and the input.
    QCOMPARE(e->state(), CategoryEditor::State::Insert);
    QCOMPARE(e->edtNo->text(), code);
    // Focus is checked by object name, which is why the data rows name the edit boxes.
    QCOMPARE(w->focusWidget()->objectName(), focus);
}

void TestCategoryEditors::addModifyAndButtons()
{
    TestDb db;
    TestDb::exec(QStringLiteral("insert into goodstype(typeno,typename) values('01','食品')"));
    ScriptedMessages msgs;
    TfrmGoodsType page;
    CategoryEditor *e = page.editor;
    page.show();
    // The step label shows the mask of the stored goods rule.
    QCOMPARE(e->lblStep->text(), MyFun::CodeRuleMask(CategoryData::LoadRule(CategoryKind::Goods)));
    QCOMPARE(e->tv->root()->text(0), QStringLiteral("商品类别"));
    QCOMPARE(e->tv->currentItem(), e->tv->root());
    // In Browse, only Append is available: Save and the code box stay disabled.
    QVERIFY(e->btnAppend->isEnabled() && !e->btnSave->isEnabled() && !e->edtNo->isEnabled());

    // The root may not be modified.
    e->btnMdyClick();
    QCOMPARE(msgs.texts(), QStringList{"根目录不允许修改"});
    QCOMPARE(e->state(), CategoryEditor::State::Browse);

    // A child's code is typed after its parent's.
    e->tv->SelectCode(QStringLiteral("01"));
    e->btnAppendClick();
    QVERIFY(!e->btnAppend->isEnabled() && e->btnSave->isEnabled() && e->edtNo->isEnabled());
    QCOMPARE(e->edtNo->text(), QStringLiteral("01"));
    QVERIFY(e->edtName->text().isEmpty());
    QCOMPARE(page.focusWidget(), e->edtNo);
    QTest::keyClicks(e->edtNo, QStringLiteral("02"));
    // Enter in the code box moves focus to the name box, as the next check shows.
    QTest::keyClick(e->edtNo, Qt::Key_Return); // Enter moves on
    QCOMPARE(page.focusWidget(), e->edtName);
    e->edtName->setText(QStringLiteral("零食"));
    e->btnSaveClick();
    QCOMPARE(TestDb::value(QStringLiteral("select typename from goodstype where typeno='0102'")).toString(),
             QStringLiteral("零食"));
    // After a save, the tree selects the new node and the editor returns to Browse.
    QCOMPARE(e->tv->currentCode(), QStringLiteral("0102"));
    QCOMPARE(e->state(), CategoryEditor::State::Browse);

    // Modifying changes only the name; 取消 shows the stored values again.
    e->btnMdyClick();
    QVERIFY(!e->edtNo->isEnabled() && e->edtName->isEnabled());
    e->edtName->setText(QStringLiteral("糖果"));
    e->btnCancelClick();
    QCOMPARE(e->edtName->text(), QStringLiteral("零食"));
    e->btnMdyClick();
    e->edtName->setText(QStringLiteral("糖果"));
    e->btnSaveClick();
    // Tree nodes read "[code]name". The one message over the whole run is the root refusal near
    // the start.
    QCOMPARE(e->tv->currentItem()->text(0), QStringLiteral("[0102]糖果"));
    QCOMPARE(msgs.texts().size(), 1);
}

// Four deletes meet the root, a parent ("01"), a leaf holding goods ("0101"), then "0102". The
// last is asked twice: No keeps the row and Yes deletes it. After the deletion, the parent "01" is
// current, expanded, and shown in the code box.
void TestCategoryEditors::deleteRefusalsAndParentSelected()
{
    TestDb db;
    TestDb::exec(QStringLiteral("insert into goodstype(typeno,typename) values('01','a'),('0101','b'),('0102','c')"));
    TestDb::exec(QStringLiteral("insert into goods(spno,spname,typeno) values('G1','g','0101')"));
    ScriptedMessages msgs;
    TfrmGoodsType page;
    CategoryEditor *e = page.editor;
    e->btnDelClick(); // root
    e->tv->SelectCode(QStringLiteral("01"));
    e->btnDelClick();
    e->tv->SelectCode(QStringLiteral("0101"));
    e->btnDelClick();
    e->tv->SelectCode(QStringLiteral("0102"));
    msgs.answers = {false, true};
    e->btnDelClick(); // No
    QCOMPARE(TestDb::value(QStringLiteral("select count(*) from goodstype")).toInt(), 3);
    e->btnDelClick(); // Yes
    QCOMPARE(msgs.texts(), (QStringList{"根目录不允许删除", "包含下级编码，不允许删除", "包含商品，不允许删除",
                                        "确认要删除编码吗？", "确认要删除编码吗？"}));
    // Index 3 is the first confirmation, and it must be shown as a question rather than a notice.
    QVERIFY(msgs.shown.at(3).question);
    QCOMPARE(TestDb::value(QStringLiteral("select count(*) from goodstype where typeno='0102'")).toInt(), 0);
    QVERIFY(!e->tv->FindNodeByCode(QStringLiteral("0102")));
    QCOMPARE(e->tv->currentCode(), QStringLiteral("01"));
    QVERIFY(e->tv->currentItem()->isExpanded());
    QCOMPARE(e->edtNo->text(), QStringLiteral("01"));
}

// The vendor editor is a dialog whose exit button hides it, while the goods page is built without
// an exit button.
void TestCategoryEditors::vendorEditorDialog()
{
    TestDb db;
    TfrmSellerType d;
    QCOMPARE(d.windowTitle(), QStringLiteral("厂商类别"));
    QCOMPARE(d.editor->tv->root()->text(0), QStringLiteral("厂商类别"));
    QVERIFY(d.editor->btnExit);
    d.show();
    d.editor->btnExit->click();
    QVERIFY(!d.isVisible());
    QVERIFY(!TfrmGoodsType().editor->btnExit);
}

// The editors are widgets, so this test needs the full application main.
QTEST_MAIN(TestCategoryEditors)
#include "tst_CategoryEditors.moc"
