// The administration screens, driven as the administrator does: the operator list and its
// dialogs, the rights screen, backup and restore, and data initialisation.

#include "AppSession.h"
#include "Backup.h"
#include "DataGrid.h"
#include "IniFile.h"
#include "Init.h"
#include "Messages.h"
#include "ModalHelper.h"
#include "OperLogin.h"
#include "Operator.h"
#include "OperatorAdd.h"
#include "OperatorPwd.h"
#include "RecordTable.h"
#include "Restore.h"
#include "RoleList.h"
#include "ScreenRegistry.h"
#include "Session.h"
#include "TestDb.h"
#include "UserInput.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

// True only when the code names an operator and the typed text passes that operator's password
// check; an unknown code gives false without any password check.
static bool logsIn(const QString &code, const QString &typed)
{
    const auto op = OperLogin::FindOperator(code);
    return op && OperLogin::CheckPassword(*op, typed);
}

static int rowOf(TfrmOperator &d, const QString &code)
{
    // Scans the rows the operator screen's table currently holds, so it sees what the screen has
    // reloaded after an add or delete; -1 means the code is not listed.
    for (int r = 0; r < d.qry->rows(); ++r)
        if (d.qry->text(r, "operno") == code)
            return r;
    return -1;
}

class TestAdminScreens : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs init before every slot, so each test starts as operator 001, admin, even after a
    // previous slot switched the session to another operator.
    void init() { SetCurrentSession({QStringLiteral("001"), QStringLiteral("admin")}); }
    void registeredUnderTheNavigationNames();
    void operatorsAndPasswords();
    void rightsScreen();
    void backupAndRestore();
    void initialisation();
};

void TestAdminScreens::registeredUnderTheNavigationNames()
{
    TestDb db;
    // Each class must be registered, and its kind must agree with the menus table: showtype "IN"
    // means an embedded page, any other value a dialog.
    for (const char *name :
         {"TfrmOperator", "TfrmOperatorPwd", "TfrmRoleList", "TfrmBackup", "TfrmRestore", "TfrmInit"}) {
        const QString cls = QLatin1String(name);
        QVERIFY2(ScreenRegistry::contains(cls), name);
        const QString showtype =
            TestDb::value("select showtype from menus where classname=:c", {{":c", cls}}).toString();
        QCOMPARE(ScreenRegistry::kind(cls),
                 showtype == "IN" ? ScreenRegistry::Kind::Page : ScreenRegistry::Kind::Dialog);
    }
}

void TestAdminScreens::operatorsAndPasswords()
{
    TestDb db;
    ScriptedMessages msgs;
    TfrmOperator d;
    // A fresh database lists one operator, the administrator, so row 0 is admin.
    QCOMPARE(d.qry->rows(), 1);

    // "admin" cannot be deleted.
    d.grid->setCurrentRow(0);
    d.btnDel->click();
    QCOMPARE(msgs.lastText(), QStringLiteral("此操作员不能被删除！"));
    QCOMPARE(msgs.shown.last().icon, MsgIcon::Information);

    // Creating: Enter moves from box to box; a clash is refused and the dialog stays for the next one.
    OnNextModal<TfrmOperatorAdd>([&] { d.btnAppend->click(); },
                                 [&](TfrmOperatorAdd *a) {
                                     // The first lambda opens the add dialog; this one drives it
                                     // while it is shown modally.
                                     a->edtNo->setFocus();
                                     QTest::keyClicks(a->edtNo, "002");
                                     QTest::keyClick(a->edtNo, Qt::Key_Return);
                                     QCOMPARE(a->focusWidget(), a->edtName);
                                     Type(a->edtName, "ADMIN");
                                     // "ADMIN" differs from the administrator's name only in case,
                                     // yet it is refused as a clash and the dialog stays open.
                                     Press(a->btnYes);
                                     QCOMPARE(msgs.lastText(), QStringLiteral("编码或名称已存在！"));
                                     Retype(a->edtName, "王");
                                     QTest::keyClicks(a->edtPwd, "pw");
                                     QTest::keyClicks(a->edtPwd1, "PW");
                                     Press(a->btnYes);
                                     // "pw" and "PW" differ only in case and are refused as
                                     // different, with focus sent back to the first password box.
                                     QCOMPARE(msgs.lastText(), QStringLiteral("两次输入的密码不一致"));
                                     QCOMPARE(a->focusWidget(), a->edtPwd);
                                     Retype(a->edtPwd1, "pw");
                                     Press(a->btnYes);
                                     // A good entry is saved, yet the dialog stays open with every
                                     // box emptied and focus on the code box, ready for another
                                     // operator; only Cancel closes it.
                                     QVERIFY(a->isVisible());
                                     QVERIFY(a->edtNo->text().isEmpty() && a->edtName->text().isEmpty() &&
                                             a->edtPwd->text().isEmpty());
                                     QCOMPARE(a->focusWidget(), a->edtNo);
                                     Press(a->btnCancel);
                                 });
    QCOMPARE(d.qry->rows(), 2);
    QVERIFY(logsIn("002", "pw"));

    // Clearing a password asks under "提示"; No changes nothing.
    d.grid->setCurrentRow(rowOf(d, "002"));
    // The scripted answers feed the confirmation questions in order; false plays No, so the
    // password must still be "pw".
    msgs.answers = {false};
    d.btnPwd->click();
    QCOMPARE(msgs.shown.last().caption, QStringLiteral("提示"));
    QCOMPARE(msgs.lastText(), QStringLiteral("确认进行本操作吗？"));
    QVERIFY(logsIn("002", "pw"));
    msgs.answers = {true};
    d.btnPwd->click();
    QCOMPARE(msgs.lastText(), QStringLiteral("操作成功"));
    // Yes clears the password to empty, so an empty typed password now logs in.
    QVERIFY(logsIn("002", ""));

    // The operator changes his own password.
    SetCurrentSession({QStringLiteral("002"), QStringLiteral("王")});
    {
        TfrmOperatorPwd p;
        QCOMPARE(p.edtName->text(), QStringLiteral("王"));
        QVERIFY(p.edtName->isReadOnly());
        // The old password is now empty, so "x" is refused; clearing the old box then matches it
        // and the change goes through.
        QTest::keyClicks(p.edtOldPwd, "x");
        QTest::keyClicks(p.edtPwd, "new");
        QTest::keyClicks(p.edtPwd1, "new");
        Press(p.btnYes);
        QCOMPARE(msgs.lastText(), QStringLiteral("输入的旧密码不正确"));
        p.edtOldPwd->clear();
        Press(p.btnYes);
        QCOMPARE(msgs.lastText(), QStringLiteral("密码修改成功"));
        QVERIFY(logsIn("002", "new"));
    }

    // Deleting asks, then the list no longer shows the operator.
    msgs.answers = {true};
    d.grid->setCurrentRow(rowOf(d, "002"));
    // After Yes the list drops back to the administrator alone.
    d.btnDel->click();
    QCOMPARE(msgs.shown.last().text, QStringLiteral("确认要删除该操作员吗？"));
    QCOMPARE(d.qry->rows(), 1);
}

void TestAdminScreens::rightsScreen()
{
    TestDb db;
    ScriptedMessages msgs;
    {
        // Nobody but the administrator: an empty chooser, and saving does nothing.
        TfrmRoleList r;
        // The administrator is never offered in the chooser, so with no other operator it is
        // empty, and Select all plus Save neither shows a message nor writes a row.
        QCOMPARE(r.cboName->count(), 0);
        r.btnSelectClick();
        r.btnSave->click();
        QVERIFY(msgs.shown.isEmpty());
        QCOMPARE(TestDb::value("select count(*) from rolelist").toInt(), 0);
    }
    TestDb::exec("insert into operator(operno, opername, pwd) values('002', '王', ''), ('003', '李', '')");
    // 003 starts with one menu right, 1402, which the tick count further down finds.
    TestDb::exec("insert into rolelist(operno, menuid) values('003', 1402)");
    TfrmRoleList r;
    // Sizing and showing give the list real geometry, which the layout checks below need.
    r.resize(1000, 600);
    r.show();
    QCOMPARE(r.cboName->itemText(0), QStringLiteral("[002]王"));
    QCOMPARE(r.pages->tabText(0), QStringLiteral("菜单权限"));
    QCOMPARE(r.list->item(0)->text(), QStringLiteral("日常业务->进货单"));
    // Nothing was ticked for 002 yet, so only the administrator's operator list plus the two
    // inserted rows exist here; the till's functions fill list2 with 13 items.
    QCOMPARE(r.list2->count(), 13); // the till's functions, 开钱箱 among them
    // Four columns: the first four items stand on one line.
    QCOMPARE(r.list->visualItemRect(r.list->item(3)).top(), r.list->visualItemRect(r.list->item(0)).top());
    // The fifth starts the next line, 20 pixels lower.
    QCOMPARE(r.list->visualItemRect(r.list->item(4)).top() - r.list->visualItemRect(r.list->item(0)).top(), 20);
    QCOMPARE(r.list->visualItemRect(r.list->item(4)).left(), r.list->visualItemRect(r.list->item(0)).left());

    // For 002 the first item of each list saves as menuid 1101 and funcid 2.
    r.list->item(0)->setCheckState(Qt::Checked);
    r.list2->item(1)->setCheckState(Qt::Checked);
    r.btnSave->click();
    QCOMPARE(msgs.lastText(), QStringLiteral("权限保存成功"));
    QCOMPARE(TestDb::value("select menuid from rolelist where operno='002'").toInt(), 1101);
    QCOMPARE(TestDb::value("select funcid from rolelist2 where operno='002'").toInt(), 2);

    // Another operator shows his own ticks; "全清" and save take every listed right away.
    r.cboName->setCurrentIndex(1);
    // Switching to 003 reloads ticks from rolelist: only his 1402 item is ticked.
    QCOMPARE(r.list->item(0)->checkState(), Qt::Unchecked);
    int ticked = 0;
    for (int i = 0; i < r.list->count(); ++i)
        ticked += r.list->item(i)->checkState() == Qt::Checked;
    QCOMPARE(ticked, 1);
    r.btnEmpty->click();
    r.btnSave->click();
    QCOMPARE(TestDb::value("select count(*) from rolelist where operno='003'").toInt(), 0);
    // "全选" ticks both lists, whichever page shows.
    r.btnSelect->click();
    r.btnSave->click();
    // Select all plus Save gives 003 one rolelist row per listed menu and 13 rolelist2 rows, while
    // 002 keeps his single saved right.
    QCOMPARE(TestDb::value("select count(*) from rolelist where operno='003'").toInt(), r.list->count());
    QCOMPARE(TestDb::value("select count(*) from rolelist2 where operno='003'").toInt(), 13);
    QCOMPARE(TestDb::value("select count(*) from rolelist where operno='002'").toInt(), 1);

    // Ticks changed and not saved are asked about before another operator shows: No drops
    // them, Yes stores them for the operator they were made for; unchanged ticks ask nothing.
    msgs.clear();
    // Nothing changed since the last save, so the switch back to 002 asks nothing.
    r.cboName->setCurrentIndex(0);
    QVERIFY(msgs.shown.isEmpty());
    r.list->item(1)->setCheckState(Qt::Checked);
    msgs.answers = {false};
    r.cboName->setCurrentIndex(1);
    QCOMPARE(msgs.texts(), QStringList{QStringLiteral("数据已修改，是否保存？")});
    // Answering No still lets the switch happen, and 002's stored rights stay at one row.
    QCOMPARE(r.cboName->currentIndex(), 1);
    QCOMPARE(TestDb::value("select count(*) from rolelist where operno='002'").toInt(), 1);
    r.cboName->setCurrentIndex(0);
    // Back on 002 the unsaved tick is gone, since No dropped it.
    QCOMPARE(r.list->item(1)->checkState(), Qt::Unchecked);
    r.list->item(1)->setCheckState(Qt::Checked);
    msgs.answers = {true};
    r.cboName->setCurrentIndex(1);
    // Yes saves the tick for 002 before 003 shows, so 002 now has two rows.
    QCOMPARE(TestDb::value("select count(*) from rolelist where operno='002'").toInt(), 2);
    // Closing the page asks the same.
    r.list->item(0)->setCheckState(Qt::Unchecked);
    msgs.clear();
    msgs.answers = {false};
    // After the same question, answering No still lets the page close.
    QVERIFY(r.CanClosePage());
    QCOMPARE(msgs.texts(), QStringList{QStringLiteral("数据已修改，是否保存？")});
}

void TestAdminScreens::backupAndRestore()
{
    TestDb db;
    TestDb::addGoods("A01", "苹果");
    ScriptedMessages msgs;
    QTemporaryDir out;
    QString archive;
    {
        TfrmBackup b;
        // With no folder remembered, the dialog offers the home folder.
        QCOMPARE(b.edtDir->text(), QDir::homePath());
        b.edtDir->setText(out.path() + "/missing");
        b.btnYes->click();
        QCOMPARE(msgs.lastText(), QStringLiteral("目录不正确"));

        // chooseFolder stands in for the folder dialog; its result comes back with a trailing
        // slash and is stored in the ini under Backup/BkDir.
        b.chooseFolder = [&](const QString &) { return out.path(); };
        b.btnDir->click();
        QCOMPARE(b.edtDir->text(), out.path() + "/");
        QCOMPARE(ReadIniString("Backup", "BkDir", ""), out.path() + "/");
        QList<int> seen;
        // Every progress value is recorded, so the test sees the bar passed through 100 as well as
        // ending there.
        connect(b.pbBackup, &QProgressBar::valueChanged, this, [&](int v) { seen << v; });
        b.btnYes->click();
        QVERIFY2(msgs.lastText().startsWith(QStringLiteral("备份成功，文件名为：\n")), qPrintable(msgs.lastText()));
        // Exactly one jxc_ls_*.bak archive is made, and the success message ends with its file
        // name.
        const QStringList made = QDir(out.path()).entryList({"jxc_ls_*.bak"});
        QCOMPARE(made.size(), 1);
        archive = out.path() + "/" + made[0];
        QVERIFY(msgs.lastText().endsWith(made[0]));
        QCOMPARE(b.pbBackup->value(), 100);
        QVERIFY(seen.contains(100));
    }
    // The chosen folder is offered the next time; so is one typed in, once a backup went there.
    QCOMPARE(TfrmBackup().edtDir->text(), out.path() + "/");
    QTemporaryDir typed;
    {
        TfrmBackup b;
        b.edtDir->setText(typed.path());
        b.btnYes->click();
        QVERIFY2(msgs.lastText().startsWith(QStringLiteral("备份成功")), qPrintable(msgs.lastText()));
    }
    // The typed folder had no trailing slash; once its backup succeeds it is remembered with one.
    QCOMPARE(TfrmBackup().edtDir->text(), typed.path() + "/");
    QString openedIn;
    {
        TfrmRestore r;
        // The hook records the folder the file dialog would open in; returning an empty name
        // cancels the restore.
        r.chooseFile = [&](const QString &folder) {
            openedIn = folder;
            return QString();
        };
        r.btnYes->click();
    }
    QCOMPARE(openedIn, typed.path() + "/"); // the restore dialog opens where backups go

    // Emptying goods lets the final check show that the restore put the A01 row back.
    TestDb::exec("delete from goods");
    {
        TfrmRestore r;
        r.chooseFile = [](const QString &) { return QString(); };
        r.btnYes->click(); // cancelled: nothing asked
        QVERIFY(!msgs.lastText().contains(QStringLiteral("恢复")));

        const QString text = out.path() + "/notes.bak";
        QFile f(text);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not an archive");
        f.close();
        r.chooseFile = [&](const QString &) { return text; };
        // Yes answers the confirmation, so the restore gets as far as reading the file, fails
        // under the error caption and leaves the program connected.
        msgs.answers = {true};
        r.btnYes->click();
        QVERIFY2(msgs.lastText().startsWith(QStringLiteral("恢复失败(")), qPrintable(msgs.lastText()));
        QCOMPARE(msgs.shown.last().caption, QStringLiteral("错误"));
        QVERIFY(db.dm().isConnected());

        r.chooseFile = [&](const QString &) { return archive; };
        // No at the confirmation restores nothing, so goods stays empty.
        msgs.answers = {false};
        r.btnYes->click();
        QCOMPARE(msgs.shown.last().text,
                 QStringLiteral("确认要把文件\n") + archive + QStringLiteral("\n恢复到系统中吗？"));
        QCOMPARE(TestDb::value("select count(*) from goods").toInt(), 0);

        msgs.answers = {true};
        r.btnYes->click();
        QCOMPARE(msgs.lastText(), QStringLiteral("恢复完毕"));
        QCOMPARE(r.pbRestore->value(), 100);
    }
    // After the dialog is gone, the restored goods row is readable through the test connection.
    QCOMPARE(TestDb::value("select spname from goods where spno='A01'").toString(), QStringLiteral("苹果"));
}

void TestAdminScreens::initialisation()
{
    TestDb db;
    TestDb::addGoods("A01", "苹果");
    TestDb::exec("insert into brand(brandno, brandname) values('B1', '牌子')");
    TestDb::addDocument(1, "101", {{"A01", 2, 3}});
    ScriptedMessages msgs;
    TfrmInit d;
    // Document data is always cleared: its box is ticked and cannot be unticked.
    QVERIFY(d.chkDj->isChecked() && !d.chkDj->isEnabled());
    // Goods are chosen and brands are not, so the brand row must survive.
    d.chkGoods->setChecked(true);
    msgs.answers = {false};
    // No at the warning deletes nothing; the one document stays.
    d.btnDel->click();
    QCOMPARE(msgs.lastText(), QStringLiteral("数据删除后将不可恢复，继续吗？"));
    QCOMPARE(TestDb::value("select count(*) from djm").toInt(), 1);
    msgs.answers = {true};
    // Yes clears documents and the chosen goods, reported under the success caption.
    d.btnDel->click();
    QCOMPARE(msgs.shown.last().caption, QStringLiteral("成功"));
    QCOMPARE(msgs.lastText(), QStringLiteral("删除成功"));
    QCOMPARE(TestDb::value("select count(*) from djm").toInt(), 0);
    QCOMPARE(TestDb::value("select count(*) from goods").toInt(), 0);
    QCOMPARE(TestDb::value("select count(*) from brand").toInt(), 1);
}

QTEST_MAIN(TestAdminScreens)
#include "tst_AdminScreens.moc"
