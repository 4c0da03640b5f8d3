// The log-in dialog as an operator uses it: typing, Tab / Enter, the mouse, Esc.
#include "AppSession.h"
#include "Login.h"
#include "Messages.h"
#include "Password.h"
#include "Session.h"
#include "TestDb.h"
#include "UserInput.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

class TestLogin : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void login_data();
    void login();
    void enterMovesThroughTheControls();
    void codeChangedToUnknownForgetsTheOperator();
    void emptiedCodeLogsInNobody();
    void cancelEndsTheDialog_data();
    void cancelEndsTheDialog();

private:
    // Created in init and dropped in cleanup, so every test function and every data row starts
    // from a new database.
    std::unique_ptr<TestDb> m_db;
};

// The dialog shown and active, so that focus moves as it does for a user.
static void showActive(TfrmLogin &dlg)
{
    // Focus moves between controls as it does for a user only while the dialog is the active
    // window. A failed ShowActive is recorded against the running test.
    QVERIFY(ShowActive(dlg));
    dlg.edtCode->setFocus();
}

void TestLogin::cleanup()
{
    m_db.reset();
}

void TestLogin::init()
{
    m_db = std::make_unique<TestDb>();
    // The session is cleared first, so any failed login must leave operNo empty.
    SetCurrentSession({});
    // Ab1's stored password is the hash of "Pw 9", which contains a space. 002's password "old" is
    // stored as plain text.
    TestDb::exec(QStringLiteral("insert into operator(operno, opername, pwd) values ('Ab1', '张三', :pwd)"),
                 {{QStringLiteral(":pwd"), Password::Hash(QStringLiteral("Pw 9"))}});
    TestDb::exec(QStringLiteral("insert into operator(operno, opername, pwd) values ('002', '李四', 'old')"));
}

// The columns are the typed code, the typed password, the first message expected (empty when the
// login succeeds) and the operator number the session must hold afterwards. Operator 001 is not
// inserted in init; it comes with the new database and has an empty password.
void TestLogin::login_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("pwd");
    QTest::addColumn<QString>("message"); // empty: logged in
    QTest::addColumn<QString>("operNo");
    QTest::newRow("administrator of a new shop, empty password") << "001"
                                                                 << ""
                                                                 << ""
                                                                 << "001";
    // Codes match whatever their case, and the session takes the stored form Ab1. Passwords must
    // match exactly, including case and the space.
    QTest::newRow("code in another case finds the stored code") << "aB1"
                                                                << "Pw 9"
                                                                << ""
                                                                << "Ab1";
    QTest::newRow("password in another case") << "ab1"
                                              << "pw 9"
                                              << "密码不正确"
                                              << "";
    QTest::newRow("password without its space") << "ab1"
                                                << "Pw9"
                                                << "密码不正确"
                                                << "";
    QTest::newRow("password where none is set") << "001"
                                                << "x"
                                                << "密码不正确"
                                                << "";
    // A password kept in plain text still logs in.
    QTest::newRow("plain password of an older shop") << "002"
                                                     << "old"
                                                     << ""
                                                     << "002";
    QTest::newRow("unknown code") << "zz"
                                  << ""
                                  << "编码不存在！"
                                  << "";
    QTest::newRow("no code") << ""
                             << ""
                             << "请输入操作员编码"
                             << "";
}

void TestLogin::login()
{
    QFETCH(QString, code);
    QFETCH(QString, pwd);
    QFETCH(QString, message);
    QFETCH(QString, operNo);
    ScriptedMessages msgs;
    TfrmLogin dlg;
    showActive(dlg);
    QTest::keyClicks(dlg.edtCode, code);
    // Straight to the password box with the mouse; leaving the code box looks it up.
    QTest::mouseClick(dlg.edtPwd, Qt::LeftButton);
    QTest::keyClicks(dlg.edtPwd, pwd);
    QTest::mouseClick(dlg.btnOk, Qt::LeftButton);

    // msgs collects the messages the dialog raises, and only the first one is compared.
    QCOMPARE(msgs.shown.isEmpty() ? QString() : msgs.shown.first().text, message);
    QCOMPARE(dlg.result() == QDialog::Accepted, message.isEmpty());
    QCOMPARE(CurrentSession().operNo, operNo);
    if (message.isEmpty()) {
        QCOMPARE(CurrentSession().operName, dlg.edtName->text());
        // A password kept in plain text is stored hashed from now on.
        const QString stored =
            TestDb::value(QStringLiteral("select pwd from operator where operno=:o"), {{QStringLiteral(":o"), operNo}})
                .toString();
        // Whenever a password was typed, including 002's plain "old", the stored value must now be
        // a hash; an empty password is not hashed.
        QCOMPARE(Password::IsHash(stored), !pwd.isEmpty());
    } else {
        QVERIFY(dlg.isVisible());
    }
    // An unknown code also clears both the code box and the name box.
    if (message == QStringLiteral("编码不存在！"))
        QVERIFY(dlg.edtCode->text().isEmpty() && dlg.edtName->text().isEmpty());
}

void TestLogin::enterMovesThroughTheControls()
{
    ScriptedMessages msgs;
    TfrmLogin dlg;
    showActive(dlg);
    QTest::keyClicks(dlg.edtCode, QStringLiteral("001"));
    // Enter in the code box looks up the operator, fills the name and moves focus on.
    QTest::keyClick(dlg.edtCode, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), dlg.edtPwd);
    QCOMPARE(dlg.edtName->text(), QStringLiteral("admin"));
    QTest::keyClick(dlg.edtPwd, Qt::Key_Return); // the read-only name box is skipped
    QCOMPARE(QApplication::focusWidget(), dlg.btnOk);
    QVERIFY(dlg.isVisible());
    // Enter on the focused OK button accepts with 001's empty password.
    QTest::keyClick(dlg.btnOk, Qt::Key_Return);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(CurrentSession().operNo, QStringLiteral("001"));
    QVERIFY(msgs.shown.isEmpty());
}

void TestLogin::codeChangedToUnknownForgetsTheOperator()
{
    ScriptedMessages msgs;
    TfrmLogin dlg;
    showActive(dlg);
    QTest::keyClicks(dlg.edtCode, QStringLiteral("001"));
    QTest::keyClick(dlg.edtCode, Qt::Key_Tab);
    QCOMPARE(dlg.edtName->text(), QStringLiteral("admin"));
    dlg.edtCode->setFocus();
    dlg.edtCode->selectAll();
    QTest::keyClicks(dlg.edtCode, QStringLiteral("nobody"));
    QTest::mouseClick(dlg.btnOk, Qt::LeftButton);
    // Clicking OK first leaves the code box, so "nobody" is looked up and cleared; OK then finds
    // the code empty. That gives two messages, in this order.
    QCOMPARE(msgs.texts(), (QStringList{QStringLiteral("编码不存在！"), QStringLiteral("请输入操作员编码")}));
    QVERIFY(dlg.operNo().isEmpty());
    QVERIFY(dlg.isVisible());
    QVERIFY(CurrentSession().operNo.isEmpty());
}

void TestLogin::emptiedCodeLogsInNobody()
{
    ScriptedMessages msgs;
    TfrmLogin dlg;
    showActive(dlg);
    QTest::keyClicks(dlg.edtCode, QStringLiteral("001"));
    QTest::keyClick(dlg.edtCode, Qt::Key_Tab);
    // clear() empties the box without leaving it, so no lookup runs. OK must refuse the empty code
    // even though 001 was found before.
    dlg.edtCode->clear();
    QTest::mouseClick(dlg.btnOk, Qt::LeftButton);
    QCOMPARE(msgs.texts(), QStringList{QStringLiteral("请输入操作员编码")});
    QVERIFY(CurrentSession().operNo.isEmpty());
}

void TestLogin::cancelEndsTheDialog_data()
{
    QTest::addColumn<bool>("byEsc");
    QTest::newRow("取 消") << false;
    QTest::newRow("Esc") << true;
}

void TestLogin::cancelEndsTheDialog()
{
    QFETCH(bool, byEsc);
    TfrmLogin dlg;
    showActive(dlg);
    // A valid code is typed first, so cancelling discards an operator that could have logged in.
    QTest::keyClicks(dlg.edtCode, QStringLiteral("001"));
    if (byEsc)
        QTest::keyClick(dlg.edtCode, Qt::Key_Escape);
    else
        QTest::mouseClick(dlg.btnCancel, Qt::LeftButton);
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    QVERIFY(!dlg.isVisible());
    QVERIFY(CurrentSession().operNo.isEmpty());
}

QTEST_MAIN(TestLogin)
#include "tst_Login.moc"
