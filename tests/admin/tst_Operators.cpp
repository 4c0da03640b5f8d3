// Operators, passwords and rights.

#include "OperLogin.h"
#include "OperatorData.h"
#include "Password.h"
#include "RoleRights.h"
#include "Session.h"
#include "Sql.h"
#include "TestDb.h"

#include <QtTest>

// Both rights tables, dumped to show that a failed save leaves them as they were.
static const QStringList RightsTables{"rolelist", "rolelist2"};

// Adds with the password typed the same twice; a refusal fails the test.
static void addOperator(const QString &no, const QString &name, const QString &pwd = QString())
{
    QCOMPARE(OperatorData::Add(no, name, pwd, pwd).status, CheckResult::Ok);
}

// True only when the code finds an operator and the typed text matches its stored password.
static bool logsIn(const QString &code, const QString &typed)
{
    const auto op = OperLogin::FindOperator(code);
    return op && OperLogin::CheckPassword(*op, typed);
}

class TestOperators : public QObject {
    Q_OBJECT
private slots:
    void deleteChecks_data();
    void deleteChecks();
    void addRefusals_data();
    void addRefusals();
    void passwordsAreHashedAndChecked();
    void rightsSavedAndReadBack();
    void rightsSaveIsAllOrNothing();
    void tillFunctionsFollowRights();
};

void TestOperators::deleteChecks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("maker");   // "table" holding a document made by the operator, or empty
    QTest::addColumn<QString>("refusal"); // empty: asks and deletes
    // Only the lowercase name admin is protected; the next row's Admin is asked about and deleted.
    QTest::newRow("admin is protected") << "admin"
                                        << "" << QStringLiteral("此操作员不能被删除！");
    QTest::newRow("Admin is not") << "Admin"
                                  << ""
                                  << "";
    // A name found in psn_dj of djm, djm2 or djmfee2 gives the same refusal, so each table is
    // checked on its own.
    QTest::newRow("maker of a document") << "王"
                                         << "djm" << QStringLiteral("正在使用，不允许删除！");
    QTest::newRow("maker of a voided document") << "王"
                                                << "djm2" << QStringLiteral("正在使用，不允许删除！");
    QTest::newRow("maker of an expense") << "王"
                                         << "djmfee2" << QStringLiteral("正在使用，不允许删除！");
    // A name holding an apostrophe must still be asked about and deleted.
    QTest::newRow("free") << "O'Brien"
                          << ""
                          << "";
}

void TestOperators::deleteChecks()
{
    QFETCH(QString, name);
    QFETCH(QString, maker);
    QFETCH(QString, refusal);
    TestDb db;
    // Renaming 001 lets 002 be added under the name admin, which would otherwise clash with the
    // administrator's name, as the "name of the administrator" row of addRefusals shows.
    TestDb::exec("update operator set opername='boss' where operno='001'");
    addOperator("002", name);
    TestDb::exec("insert into rolelist(operno, menuid) values('002', 1101)");
    if (!maker.isEmpty())
        TestDb::exec(QStringLiteral("insert into %1(pid, djno, psn_dj) values(1, '1', :n)").arg(maker), {{":n", name}});

    // Without answers, Delete either refuses at once or asks for confirmation.
    CheckResult r = OperatorData::Delete("002");
    if (!refusal.isEmpty()) {
        QCOMPARE(r.status, CheckResult::Refused);
        QCOMPARE(r.message, refusal);
        // After a refusal the operator row is still there.
        QCOMPARE(TestDb::value("select count(*) from operator where operno='002'").toInt(), 1);
        return;
    }
    QVERIFY(r.asking());
    QCOMPARE(r.message, QStringLiteral("确认要删除该操作员吗？"));
    QCOMPARE(OperatorData::Delete("002", {Question::ConfirmDelete}).status, CheckResult::Ok);
    QCOMPARE(TestDb::value("select count(*) from operator where operno='002'").toInt(), 0);
    // Rights stay behind: a new operator with the same code gets them.
    QCOMPARE(TestDb::value("select count(*) from rolelist where operno='002'").toInt(), 1);
}

void TestOperators::addRefusals_data()
{
    QTest::addColumn<QString>("no");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("pwd");
    QTest::addColumn<QString>("pwd1");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("no name") << "005"
                             << ""
                             << ""
                             << "" << QStringLiteral("请输入操作员名称");
    // Passwords compare case-sensitively, so abc and ABC are a mismatch.
    QTest::newRow("passwords differ in case") << "005"
                                              << "李"
                                              << "abc"
                                              << "ABC" << QStringLiteral("两次输入的密码不一致");
    // The code ab matches the existing AB, so codes compare without regard to case.
    QTest::newRow("code in another case") << "ab"
                                          << "李"
                                          << ""
                                          << "" << QStringLiteral("编码或名称已存在！");
    QTest::newRow("name in another case") << "005"
                                          << "ZHANG"
                                          << ""
                                          << "" << QStringLiteral("编码或名称已存在！");
    // ADMIN matches the administrator's name in another case.
    QTest::newRow("name of the administrator") << "005"
                                               << "ADMIN"
                                               << ""
                                               << "" << QStringLiteral("编码或名称已存在！");
}

void TestOperators::addRefusals()
{
    QFETCH(QString, no);
    QFETCH(QString, name);
    QFETCH(QString, pwd);
    QFETCH(QString, pwd1);
    QFETCH(QString, refusal);
    TestDb db;
    // The existing operator whose code and name the rows match in another case.
    addOperator("AB", "zhang");
    // The dump taken here shows that a refusal writes nothing.
    const QString before = TestDb::dump({"operator"});
    const CheckResult r = OperatorData::Add(no, name, pwd, pwd1);
    QCOMPARE(r.status, CheckResult::Refused);
    QCOMPARE(r.message, refusal);
    QCOMPARE(TestDb::dump({"operator"}), before);
}

void TestOperators::passwordsAreHashedAndChecked()
{
    TestDb db;
    // Leading and trailing spaces are part of the password, so login must match them exactly.
    addOperator("002", "O'Neil", " Secret ");
    const QString stored = TestDb::value("select pwd from operator where operno='002'").toString();
    QVERIFY(Password::IsHash(stored));
    QVERIFY(!stored.contains("Secret"));
    QVERIFY(logsIn("002", " Secret "));
    // Both a change of case and dropped spaces make the login fail.
    QVERIFY(!logsIn("002", " secret "));
    QVERIFY(!logsIn("002", "Secret"));

    // Changing one's own password: the old one is checked against the hash.
    const Session s{"002", "O'Neil"};
    QCOMPARE(OperatorData::ChangePassword(s, "wrong", "n1", "n1").message, QStringLiteral("输入的旧密码不正确"));
    QCOMPARE(OperatorData::ChangePassword(s, " Secret ", "n1", "n2").message, QStringLiteral("两次输入的密码不一致"));
    QVERIFY(logsIn("002", " Secret "));
    QCOMPARE(OperatorData::ChangePassword(s, " Secret ", "新密码", "新密码").status, CheckResult::Ok);
    QVERIFY(Password::IsHash(TestDb::value("select pwd from operator where operno='002'").toString()));
    QVERIFY(logsIn("002", "新密码"));
    QVERIFY(!logsIn("002", " Secret "));

    // Clearing: the administrator too logs in with an empty box afterwards.
    TestDb::exec("update operator set pwd=:p where operno='001'", {{":p", Password::Hash("x")}});
    QVERIFY(!logsIn("001", ""));
    OperatorData::ClearPassword("001");
    QVERIFY(logsIn("001", ""));
    // An operator without a password changes it from an empty old box.
    QCOMPARE(OperatorData::ChangePassword({"001", "admin"}, "", "p", "p").status, CheckResult::Ok);
    QVERIFY(logsIn("001", "p"));
}

void TestOperators::rightsSavedAndReadBack()
{
    TestDb db;
    addOperator("002", "王");
    const auto choices = RoleRights::OperatorChoices();
    // Only 002 is offered, so the administrator 001 is left out; the text puts the code in
    // brackets before the name.
    QCOMPARE(choices.size(), 1);
    QCOMPARE(choices[0].text, QStringLiteral("[002]王"));
    QCOMPARE(choices[0].operno, QStringLiteral("002"));

    QList<RoleRights::MenuItem> menus = RoleRights::MenuList();
    QList<RoleRights::FuncItem> funcs = RoleRights::FuncList();
    // Entries not in use are not offered.
    for (const auto &m : menus)
        QVERIFY(m.menuid != 1107 && m.menuid != 1409);
    QCOMPARE(menus.first().text, QStringLiteral("日常业务->进货单"));
    QCOMPARE(funcs.size(), 13); // 开钱箱 included
    QCOMPARE(funcs.first().text, QStringLiteral("日常业务->前台零售->收款结账"));

    // A right of an entry not in use is neither shown nor removed by saving.
    TestDb::exec("insert into rolelist(operno, menuid) values('002', 1107)");
    // Sets held on every entry with that menu id in the local list, the one later passed to
    // SaveRights.
    auto tick = [&](qint64 menuid, bool on) {
        for (auto &m : menus)
            if (m.menuid == menuid)
                m.held = on;
    };
    tick(1101, true);
    tick(1501, true);
    funcs[3].held = true; // a button of the till, without the till entry itself
    RoleRights::SaveRights("002", menus, funcs);

    QList<RoleRights::MenuItem> m2 = RoleRights::MenuList();
    QList<RoleRights::FuncItem> f2 = RoleRights::FuncList();
    // LoadRights marks held entries in freshly built lists from what is stored.
    RoleRights::LoadRights("002", m2, f2);
    QStringList held;
    for (const auto &m : m2)
        if (m.held)
            held << QString::number(m.menuid);
    // 1107 is stored but not offered, so it is not among the held entries read back.
    QCOMPARE(held, (QStringList{"1101", "1501"}));
    QVERIFY(f2[3].held);
    // The one rolelist2 row is the button ticked through funcs[3].
    QCOMPARE(TestDb::value("select count(*) from rolelist2 where operno='002'").toInt(), 1);

    tick(1101, false);
    RoleRights::SaveRights("002", menus, funcs);
    // Unticking 1101 removes its row, while 1107, absent from the list, stays.
    QCOMPARE(TestDb::rows("select menuid from rolelist where operno='002' order by menuid"),
             QStringLiteral("1107,1501"));
}

void TestOperators::rightsSaveIsAllOrNothing()
{
    TestDb db;
    addOperator("002", "王");
    TestDb::exec("insert into rolelist(operno, menuid) values('002', 1101)");
    TestDb::exec("insert into rolelist2(operno, menuid, funcid) values('002', 1102, 1)");
    // The trigger fails only when funcid 5 is inserted into rolelist2.
    TestDb::failWhen("boom", "before insert on rolelist2", "boom", "new.funcid=5");
    const QString before = TestDb::dump(RightsTables);

    QList<RoleRights::MenuItem> menus = RoleRights::MenuList();
    QList<RoleRights::FuncItem> funcs = RoleRights::FuncList();
    for (auto &m : menus)
        m.held = true; // grants many, revokes none
    for (auto &f : funcs)
        f.held = f.funcid != 1; // revokes button 1, fails on button 5
    // The DbError reaches the caller, and the unchanged dump shows the granted menus and the
    // revoked button 1 were rolled back.
    QVERIFY_THROWS_EXCEPTION(DbError, RoleRights::SaveRights("002", menus, funcs));
    QCOMPARE(TestDb::dump(RightsTables), before);
}

void TestOperators::tillFunctionsFollowRights()
{
    TestDb db;
    // Flags function 12 of menu 1102; although 002 holds a right to it below, no button comes back
    // for it.
    TestDb::exec("update menus2 set flag=1 where menuid=1102 and funcid=12");
    auto codes = [](const Session &s) {
        QStringList c;
        for (const auto &f : RoleRights::TillFunctionsFor(s, 1102))
            c << f.funccode;
        return c;
    };
    // The administrator 001 gets buttons with no rights rows, SAVE first.
    QCOMPARE(codes({"001", "admin"}).size(), 12);
    QCOMPARE(codes({"001", "admin"}).first(), QStringLiteral("SAVE"));
    QVERIFY(codes({"002", "王"}).isEmpty()); // no rows, no buttons
    // Three rights for menu 1102 and one for 1101, with funcid 4 inserted before 1.
    TestDb::exec("insert into rolelist2(operno, menuid, funcid) values('002', "
                 "1102, 4), ('002', 1102, 1),"
                 " ('002', 1102, 12), ('002', 1101, 2)");
    // Only rights on menu 1102 give buttons and the flagged one is dropped. SAVE comes first, as
    // it does for the administrator, not in the order the rows were inserted.
    QCOMPARE(codes({"002", "王"}), (QStringList{"SAVE", "ZK"}));
}

QTEST_GUILESS_MAIN(TestOperators)
#include "tst_Operators.moc"
