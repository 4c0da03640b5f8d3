// The member type editor: defaults of a new type, its pricing and points modes, the checks
// before a type is stored, deletion and the question on close.
#include "DataGrid.h"
#include "MemberType.h"
#include "Messages.h"
#include "NumberEdit.h"
#include "RecordTable.h"
#include "RowEditor.h"
#include "TestDb.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// Each test builds its own TestDb and ScriptedMessages before the form, so seeded rows and
// recorded messages do not carry over from one test to the next.
class TestMemberTypeEditor : public QObject {
    Q_OBJECT
private slots:
    void addWithModes();
    void refusalsInOrder_data();
    void refusalsInOrder();
    void modifyDeleteAndClose();
};

// Selects the entry whose item data is key, then emits activated by hand: Qt sends activated only
// for a user's choice, so setCurrentIndex alone would not reach handlers tied to it. A key the box
// lacks gives findData -1, which empties the box.
static void pick(QComboBox *box, const QString &key)
{
    box->setCurrentIndex(box->findData(key));
    emit box->activated(box->currentIndex());
}

void TestMemberTypeEditor::addWithModes()
{
    TestDb db;
    ScriptedMessages msgs;
    TfrmMemberType d;
    d.show();
    // Before Append the code is locked; Append unlocks it and puts the focus there.
    QVERIFY(d.edtTypeno->isReadOnly());
    d.btnAppend->click();
    QVERIFY(!d.edtTypeno->isReadOnly());
    QCOMPARE(d.focusWidget(), d.edtTypeno);
    // A new type: discount 1, no points, 1 yuan a point.
    QCOMPARE(d.cboZktype->currentText(), QStringLiteral("使用折扣"));
    QCOMPARE(d.cboJftype->currentText(), QStringLiteral("不参加积分"));
    QCOMPARE(d.edtZkd->value(), 1.0);
    QCOMPARE(d.edtJfrate->value(), 1.0);
    QTest::keyClicks(d.edtTypeno, QStringLiteral("V1"));
    QTest::keyClick(d.edtTypeno, Qt::Key_Return); // Enter moves on
    QCOMPARE(d.focusWidget(), d.edtTypename);
    d.edtTypename->setText(QStringLiteral("金卡"));
    // setText does not emit textEdited, so the signal is sent by hand to make the editor see a
    // user change.
    emit d.edtTypename->textEdited(d.edtTypename->text());
    pick(d.cboZktype, QStringLiteral("VIP"));
    pick(d.cboJftype, QStringLiteral("JE"));
    // The field holds the default 1, so it is cleared first; typing without clearing would add to
    // the default instead of replacing it.
    d.edtJfrate->clear();
    QTest::keyClicks(d.edtJfrate, QStringLiteral("10"));
    d.btnSave->click();
    // No message at all means every check passed. The stored row keeps the default discount point
    // 1 and the typed rate 10.
    QVERIFY(msgs.shown.isEmpty());
    QCOMPARE(TestDb::dump({QStringLiteral("membertype")}), QStringLiteral("membertype\nV1|金卡|1|VIP|10|JE|\n"));
}

void TestMemberTypeEditor::refusalsInOrder_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    // The rows follow the order of the checks. An empty code is refused before the name is looked
    // at, and the duplicate row gives a name so that only the code clash is left to fail.
    QTest::newRow("no code") << ""
                             << ""
                             << "编码不能为空"
                             << "edtTypeno";
    QTest::newRow("no name") << "V9"
                             << ""
                             << "名称不能为空"
                             << "edtTypename";
    QTest::newRow("code exists") << "V1"
                                 << "x"
                                 << "编码已存在"
                                 << "edtTypeno";
}

void TestMemberTypeEditor::refusalsInOrder()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    TestDb db;
    // V1 is seeded so the third row hits an existing code. The dump taken before is compared at
    // the end to show that a refused save writes nothing.
    TestDb::exec(QStringLiteral("insert into membertype(typeno,typename,zktype,zkd,jftype,jfrate) values"
                                "('V1','金卡','ZK',0.9,'JE',10)"));
    const QString before = TestDb::dump({QStringLiteral("membertype")});
    ScriptedMessages msgs;
    TfrmMemberType d;
    d.show();
    d.btnAppend->click();
    QTest::keyClicks(d.edtTypeno, code);
    QTest::keyClicks(d.edtTypename, name);
    d.btnSave->click();
    // Exactly one message is shown, because the first failing check stops the save. It shows an
    // error, puts the focus on the field to fix and leaves the row in insert state.
    QCOMPARE(msgs.texts(), QStringList{message});
    QCOMPARE(msgs.shown.first().icon, MsgIcon::Error);
    QCOMPARE(d.focusWidget()->objectName(), focus);
    QCOMPARE(d.rows->state(), RowEditor::State::Insert);
    QCOMPARE(TestDb::dump({QStringLiteral("membertype")}), before);
}

void TestMemberTypeEditor::modifyDeleteAndClose()
{
    TestDb db;
    TestDb::exec(QStringLiteral("insert into membertype(typeno,typename,zktype,zkd,jftype,jfrate) values"
                                "('V1','金卡','ZK',0.9,'JE',10),('V2','银卡','LS',1,'SP',1)"));
    TestDb::exec(QStringLiteral("insert into member(membercode,membername,typeno) values('M1','张三','V1')"));
    ScriptedMessages msgs;
    TfrmMemberType d;
    d.show();
    // On show the first row, V1, is loaded into the fields.
    QCOMPARE(d.edtTypeno->text(), QStringLiteral("V1"));
    QCOMPARE(d.edtZkd->value(), 0.9);
    QCOMPARE(d.cboJftype->currentText(), QStringLiteral("按销售额积分"));
    d.grid->setCurrentRow(1);
    QCOMPARE(d.cboZktype->currentText(), QStringLiteral("使用零售价"));
    // Changing a field starts editing; the code stays fixed.
    pick(d.cboZktype, QStringLiteral("XS"));
    QCOMPARE(d.rows->state(), RowEditor::State::Edit);
    QVERIFY(d.edtTypeno->isReadOnly());
    d.btnSave->click();
    QCOMPARE(TestDb::value(QStringLiteral("select zktype from membertype where typeno='V2'")).toString(),
             QStringLiteral("XS"));

    d.grid->setCurrentRow(0);
    msgs.answers = {true};
    // M1 uses V1, so the first delete is refused with a notice and no question. The single
    // scripted answer is therefore taken by the confirmation on V2.
    d.btnDel->click(); // V1 has members
    d.grid->setCurrentRow(1);
    d.btnDel->click();
    QCOMPARE(msgs.texts(), (QStringList{"正在使用，不允许删除！", "确认要删除吗？"}));
    QCOMPARE(d.qry->rows(), 1);
    // After V2 goes, V1 is the one row left and becomes current.
    QCOMPARE(d.edtTypeno->text(), QStringLiteral("V1"));

    msgs.clear();
    d.edtTypename->setText(QStringLiteral("钻石卡"));
    emit d.edtTypename->textEdited(d.edtTypename->text());
    msgs.answers = {true};
    // The pending name change makes Exit ask; the answer yes stores it before the form hides.
    d.btnExit->click();
    QVERIFY(!d.isVisible());
    QCOMPARE(msgs.texts(), QStringList{"数据已修改，是否保存？"});
    QCOMPARE(TestDb::value(QStringLiteral("select typename from membertype where typeno='V1'")).toString(),
             QStringLiteral("钻石卡"));
}

QTEST_MAIN(TestMemberTypeEditor)
#include "tst_MemberTypeEditor.moc"
