// Operator look-up, password check and the navigation an operator may use.
#include "Navigation.h"
#include "OperLogin.h"
#include "Password.h"
#include "Session.h"
#include "TestDb.h"

#include <QTest>

// Each slot opens its own TestDb and inserts only the rows it needs, on top of what that fixture
// already holds, such as operator 001 and the menus and modules rows the navigation tests count.
class TestShellCore : public QObject {
    Q_OBJECT
private slots:
    void findOperatorIgnoresCaseAndKeepsStoredCode();
    void findOperatorBindsTheCode();
    void checkPassword_data();
    void checkPassword();
    void plainPasswordIsUpgradedAfterLogin();
    void adminSeesEveryEntryInUse();
    void restrictedOperatorSeesOnlyGrantedEntries();
    void hasMenuRight();
};

// The stored code 'Ab1' differs from the typed 'aB1' only in letter case, so the lookup must match
// it yet return operno exactly as stored. It must find nothing for an unknown code or an empty
// string.
void TestShellCore::findOperatorIgnoresCaseAndKeepsStoredCode()
{
    TestDb db;
    db.exec(QStringLiteral("insert into operator(operno, opername, pwd) values ('Ab1', '张三', '')"));
    const auto op = OperLogin::FindOperator(QStringLiteral("aB1"));
    QVERIFY(op);
    QCOMPARE(op->operno, QStringLiteral("Ab1"));
    QCOMPARE(op->opername, QStringLiteral("张三"));
    QVERIFY(!OperLogin::FindOperator(QStringLiteral("zz9")));
    QVERIFY(!OperLogin::FindOperator(QString()));
}

void TestShellCore::findOperatorBindsTheCode()
{
    TestDb db;
    // Text that would turn a spliced statement into "every operator" finds nobody.
    QVERIFY(!OperLogin::FindOperator(QStringLiteral("x' or '1'='1")));
    // A trailing quote and comment marker must not cut the statement short into a match.
    QVERIFY(!OperLogin::FindOperator(QStringLiteral("001'--")));
}

// Rows cover three kinds of stored value: empty, a hash from Password::Hash, and plain text.
// Hashed and plain values compare exactly, so case, inner spaces and trailing spaces all matter.
// An empty stored value accepts only an empty entry.
void TestShellCore::checkPassword_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("ok");
    // The hashed password has an inner space, so the "trimmed" row shows that dropping it fails.
    const QString hash = Password::Hash(QStringLiteral("Abc 1"));
    QTest::newRow("empty stored, empty typed") << QString() << QString() << true;
    QTest::newRow("empty stored, something typed") << QString() << QStringLiteral("x") << false;
    QTest::newRow("hash, exact") << hash << QStringLiteral("Abc 1") << true;
    QTest::newRow("hash, other case") << hash << QStringLiteral("abc 1") << false;
    QTest::newRow("hash, trimmed") << hash << QStringLiteral("Abc1") << false;
    QTest::newRow("hash, empty typed") << hash << QString() << false;
    QTest::newRow("plain, exact") << QStringLiteral("pw") << QStringLiteral("pw") << true;
    QTest::newRow("plain, other case") << QStringLiteral("pw") << QStringLiteral("PW") << false;
    QTest::newRow("plain, trailing space") << QStringLiteral("pw") << QStringLiteral("pw ") << false;
}

void TestShellCore::checkPassword()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(bool, ok);
    // Operator 002 is inserted fresh for every row, so each row checks CheckPassword against
    // exactly one stored value.
    TestDb db;
    db.exec(QStringLiteral("insert into operator(operno, opername, pwd) values ('002', '李四', :pwd)"),
            {{QStringLiteral(":pwd"), stored}});
    const auto op = OperLogin::FindOperator(QStringLiteral("002"));
    QVERIFY(op);
    // CheckPassword takes the record found by FindOperator, not the code, so the lookup must
    // succeed first.
    QCOMPARE(OperLogin::CheckPassword(*op, typed), ok);
}

// A plain-text password stays in place until a correct login. After that the column holds a hash,
// which must accept the same password and still reject a different case.
void TestShellCore::plainPasswordIsUpgradedAfterLogin()
{
    TestDb db;
    db.exec(QStringLiteral("insert into operator(operno, opername, pwd) values ('002', '李四', 'secret')"));
    auto op = OperLogin::FindOperator(QStringLiteral("002"));
    QVERIFY(!OperLogin::CheckPassword(*op, QStringLiteral("wrong")));
    QCOMPARE(db.value(QStringLiteral("select pwd from operator where operno='002'")).toString(),
             QStringLiteral("secret")); // a failed attempt changes nothing

    QVERIFY(OperLogin::CheckPassword(*op, QStringLiteral("secret")));
    const QString stored = db.value(QStringLiteral("select pwd from operator where operno='002'")).toString();
    QVERIFY(Password::IsHash(stored));
    // The operator is looked up again so the next checks run against the hashed value now in the
    // table, not the record read before the login.
    op = OperLogin::FindOperator(QStringLiteral("002"));
    QVERIFY(OperLogin::CheckPassword(*op, QStringLiteral("secret")));
    QVERIFY(!OperLogin::CheckPassword(*op, QStringLiteral("Secret")));
}

// Keeps each item's caption in list order, so comparing these lists also checks the order of
// entries.
static QStringList captions(const QList<TMyItemObject> &items)
{
    QStringList c;
    for (const TMyItemObject &i : items)
        c << i.caption;
    return c;
}

// Operator 001 is expected to see every menu row with flag 0 outside the module excluded by name.
// Groups come in ascending moduleid, with ascending menuid inside each, and end with a help group
// that has no entries.
void TestShellCore::adminSeesEveryEntryInUse()
{
    TestDb db;
    const QList<NavGroup> groups = Navigation::LoadNavigation(QStringLiteral("001"));
    // The expected total is counted from the tables themselves, so the check follows the seed data
    // as it stands.
    const qint64 inUse = db.value(QStringLiteral("select count(*) from menus where flag=0 and moduleid in"
                                                 " (select moduleid from modules where modulename<>'系统帮助')"))
                             .toLongLong();
    qint64 seen = 0;
    // Starting at -1 lets the first group pass the strict ordering check as long as module ids are
    // not negative.
    qint64 lastModule = -1;
    for (const NavGroup &g : groups) {
        QVERIFY(g.moduleid > lastModule); // moduleid order
        lastModule = g.moduleid;
        seen += g.items.size();
        for (int i = 1; i < g.items.size(); ++i)
            QVERIFY(g.items[i - 1].menuid < g.items[i].menuid);
    }
    QCOMPARE(seen, inUse);
    QVERIFY(groups.last().isHelp);
    QVERIFY(groups.last().items.isEmpty());
    // Entries with flag 1 stay out, rolelist rows or not.
    db.exec(QStringLiteral("insert into rolelist(operno, menuid) values ('001', 1409)"));
    // Navigation is loaded again after the insert, since the earlier groups were read before it.
    for (const NavGroup &g : Navigation::LoadNavigation(QStringLiteral("001")))
        QVERIFY(!captions(g.items).contains(QStringLiteral("商品详情")));
    // Taken from the first load: the first entry of the lowest module must carry these id, class,
    // show and menu type values.
    const TMyItemObject first = groups.first().items.first();
    QCOMPARE(first.menuid, 1101);
    QCOMPARE(first.className, QStringLiteral("TfrmDjCg"));
    QCOMPARE(first.showType, QStringLiteral("IN"));
    QCOMPARE(first.menuType, QStringLiteral("T"));
}

// Operator 007 gets three grants, and a grant to 008 must not leak into 007's tree. Only one group
// may end up with entries.
void TestShellCore::restrictedOperatorSeesOnlyGrantedEntries()
{
    TestDb db;
    db.exec(QStringLiteral("insert into operator(operno, opername, pwd) values ('007', '收银员', '')"));
    for (int menuid : {1102, 1103, 1409})
        db.exec(QStringLiteral("insert into rolelist(operno, menuid) values ('007', :m)"),
                {{QStringLiteral(":m"), menuid}});
    db.exec(QStringLiteral("insert into rolelist(operno, menuid) values ('008', 1501)"));
    const QList<NavGroup> groups = Navigation::LoadNavigation(QStringLiteral("007"));
    QStringList withEntries;
    for (const NavGroup &g : groups)
        if (!g.items.isEmpty())
            withEntries << g.caption;
    QCOMPARE(withEntries, QStringList{QStringLiteral("日常业务")});
    // Only two captions remain from three grants, so grant 1409 yields no entry for this operator
    // either.
    QCOMPARE(captions(groups.first().items), (QStringList{QStringLiteral("前台零售"), QStringLiteral("零售单据查询")}));
}

// HasMenuRight matches on both menu id and operator code. A grant of 1102 to 007 neither covers
// 1101 nor reaches operator 008.
void TestShellCore::hasMenuRight()
{
    TestDb db;
    db.exec(QStringLiteral("insert into rolelist(operno, menuid) values ('007', 1102)"));
    QVERIFY(Navigation::HasMenuRight(1102, QStringLiteral("007")));
    QVERIFY(!Navigation::HasMenuRight(1101, QStringLiteral("007")));
    QVERIFY(!Navigation::HasMenuRight(1102, QStringLiteral("008")));
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, with no GUI application object.
QTEST_GUILESS_MAIN(TestShellCore)
#include "tst_Shell.moc"
