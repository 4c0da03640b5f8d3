// The main window: navigation by rights, pages by caption, closing pages and the program,
// the remembered group and the stock reorganisation entry.
#include "AppSession.h"
#include "HomePage.h"
#include "InBase.h"
#include "IniFile.h"
#include "MainFrm.h"
#include "Messages.h"
#include "ModalBase.h"
#include "ModalHelper.h"
#include "NavBar.h"
#include "ScreenRegistry.h"
#include "Session.h"
#include "Sql.h"
#include "TestDb.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace {
// A page whose answer to "may close?" the test chooses.
struct PageLog {
    // Static state shared by all test screens. answer selects what CanClosePage returns or throws,
    // asked counts its calls, started counts StartNewDocument calls, and alive counts living test
    // pages and dialogs. init resets all of these except alive, so tests compare alive with a
    // value taken earlier in the same test.
    enum Answer { Yes, No, Throw };
    static inline Answer answer = Yes;
    static inline int asked = 0;
    static inline int started = 0;
    static inline int alive = 0;
};

class TfrmTestPage : public TfrmInBase {
public:
    explicit TfrmTestPage(QWidget *parent) : TfrmInBase(parent) { ++PageLog::alive; }
    ~TfrmTestPage() override { --PageLog::alive; }
    // Counts every question. For Throw it raises a DbError, to test how the window handles an
    // error while asking; otherwise the page may close only when the answer is Yes.
    bool CanClosePage() override
    {
        ++PageLog::asked;
        if (PageLog::answer == PageLog::Throw)
            throw DbError(QStringLiteral("database is locked"));
        return PageLog::answer == PageLog::Yes;
    }
    void StartNewDocument() override { ++PageLog::started; }
};
// Registered under its class name, so OpenInTab and ShowModalByClass can create it from the string
// "TfrmTestPage".
JXC_REGISTER_SCREEN(TfrmTestPage);

// A dialog that counts its living copies.
class TfrmTestDialog : public TfrmModalBase {
public:
    explicit TfrmTestDialog(QWidget *parent) : TfrmModalBase(parent) { ++PageLog::alive; }
    ~TfrmTestDialog() override { --PageLog::alive; }
};
JXC_REGISTER_SCREEN(TfrmTestDialog);

// A page and a dialog that cannot read what they show.
class TfrmFailingPage : public TfrmInBase {
public:
    // The constructor throws, so the window has to report the error and must not keep a half-built
    // page.
    explicit TfrmFailingPage(QWidget *parent) : TfrmInBase(parent) { throw DbError(QStringLiteral("no such table")); }
};
JXC_REGISTER_SCREEN(TfrmFailingPage);
class TfrmFailingDialog : public TfrmModalBase {
public:
    explicit TfrmFailingDialog(QWidget *parent) : TfrmModalBase(parent)
    {
        throw DbError(QStringLiteral("disk I/O error"));
    }
};
JXC_REGISTER_SCREEN(TfrmFailingDialog);

// Test screens stand in for the shop's own under their class names.
QWidget *newTestPage(QWidget *p)
{
    return new TfrmTestPage(p);
}

// While an instance lives between init and cleanup, the class names TfrmDjCg and TfrmDjLsQry
// create test pages and TfrmParams creates a counting test dialog. cleanup drops it before the
// database.
struct StandIns {
    ScreenRegistry::Override djCg{QStringLiteral("TfrmDjCg"), ScreenRegistry::Kind::Page, newTestPage};
    ScreenRegistry::Override djLsQry{QStringLiteral("TfrmDjLsQry"), ScreenRegistry::Kind::Page, newTestPage};
    ScreenRegistry::Override params{QStringLiteral("TfrmParams"), ScreenRegistry::Kind::Dialog,
                                    [](QWidget *p) -> QWidget * { return new TfrmTestDialog(p); }};
};

// Returns the index, among all navigation items, of the first button whose text equals caption, or
// -1 if there is none. NavItemClick takes this index.
int navPosition(TfrmMain &w, const QString &caption)
{
    for (int i = 0; i < w.nav()->itemCount(); ++i)
        if (w.nav()->itemButton(i)->text() == caption)
            return i;
    return -1;
}

// Returns the captions of the groups currently visible, in bar order.
QStringList visibleGroups(TfrmMain &w)
{
    QStringList g;
    for (int i = 0; i < w.nav()->groupCount(); ++i)
        if (w.nav()->isGroupVisible(i))
            g << w.nav()->groupCaption(i);
    return g;
}

// Returns the tab captions in order, starting with the home page.
QStringList pageCaptions(TfrmMain &w)
{
    QStringList c;
    for (int i = 0; i < w.pager()->count(); ++i)
        c << w.pager()->tabText(i);
    return c;
}
} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void administratorSeesEverything();
    void restrictedOperatorSeesGrantedEntriesOnly();
    void onePagePerCaption();
    void documentEntryStartsADocumentOnlyOnANewPage();
    void dialogsAreDestroyedWhenClosed();
    void unregisteredClassDoesNothing();
    void screenThatCannotOpenSaysSo();
    void closingAPageAsksTheScreen_data();
    void closingAPageAsksTheScreen();
    void exitStoresTheOpenGroup_data();
    void exitStoresTheOpenGroup();
    void exitAsksOpenPagesFirst();
    void storedGroupIndex_data();
    void storedGroupIndex();
    void reorganisationRebuildsBalances();
    void navigationPanelCollapsesAndRestores();
    void theTillFoldsThePanelWhileOpen();
    void navigationByKeys();

private:
    std::unique_ptr<TestDb> m_db;
    std::unique_ptr<StandIns> m_standIns;
};

void TestMainWindow::cleanup()
{
    m_standIns.reset();
    m_db.reset();
}

void TestMainWindow::init()
{
    m_db = std::make_unique<TestDb>();
    m_standIns = std::make_unique<StandIns>();
    // Administrator 001 is the default operator, so most tests see every entry.
    SetCurrentSession({QStringLiteral("001"), QStringLiteral("admin")});
    PageLog::answer = PageLog::Yes;
    PageLog::asked = PageLog::started = 0;
}

void TestMainWindow::administratorSeesEverything()
{
    // The DW parameter provides the unit name shown in pnlUnit.
    TestDb::exec(QStringLiteral("update params set pvalue='好邻居超市' where pcode='DW'"));
    TfrmMain w;
    QCOMPARE(visibleGroups(w), (QStringList{"日常业务", "库存成本", "统计分析", "基础资料", "系统管理", "系统帮助"}));
    // The expected count comes from the menu tables: every flag 0 menu outside the help group. The
    // window then adds the two help entries.
    const int inUse =
        TestDb::value(QStringLiteral("select count(*) from menus m join modules g on g.moduleid=m.moduleid"
                                     " where m.flag=0 and g.modulename<>'系统帮助'"))
            .toInt();
    QCOMPARE(w.nav()->itemCount(), inUse + 2); // and the two help entries
    QVERIFY(navPosition(w, QStringLiteral("帮助主题")) >= 0 && navPosition(w, QStringLiteral("关于")) >= 0);
    QCOMPARE(navPosition(w, QStringLiteral("商品详情")), -1); // flag 1
    QCOMPARE(w.ExpandedGroupIndex(), 1);                      // no settings file yet
    // The administrator has all six home shortcuts enabled.
    for (int i = 0; i < 6; ++i)
        QVERIFY(w.homePage()->button(i)->isEnabled());
    QCOMPARE(w.findChild<QLabel *>(QStringLiteral("pnlOper"))->text(), QStringLiteral("操作员：admin"));
    QCOMPARE(w.findChild<QLabel *>(QStringLiteral("pnlUnit"))->text(), QStringLiteral("使用单位：好邻居超市"));
    QCOMPARE(w.windowTitle(), QStringLiteral("Tesmira进销存管理系统【V9.1.2】（Build 20141012）"));
}

void TestMainWindow::restrictedOperatorSeesGrantedEntriesOnly()
{
    TestDb::exec(QStringLiteral("insert into operator(operno, opername, pwd) values ('007', '收银员', '')"));
    // Operator 007 is granted menus 1102, 1103 and 1107 and nothing else.
    for (int menuid : {1102, 1103, 1107})
        TestDb::exec(QStringLiteral("insert into rolelist(operno, menuid) values ('007', :m)"),
                     {{QStringLiteral(":m"), menuid}});
    SetCurrentSession({QStringLiteral("007"), QString()});
    TfrmMain w;
    QCOMPARE(visibleGroups(w), (QStringList{"日常业务", "系统帮助"}));
    QVERIFY(navPosition(w, QStringLiteral("前台零售")) >= 0);
    QCOMPARE(navPosition(w, QStringLiteral("提取单据")), -1); // granted, but not a navigation entry
    QCOMPARE(navPosition(w, QStringLiteral("进货单")), -1);
    QStringList enabled;
    for (int i = 0; i < 6; ++i)
        if (w.homePage()->button(i)->isEnabled())
            enabled << w.homePage()->button(i)->objectName();
    // Exactly two home shortcuts, imgPos and imgLs, stay enabled.
    QCOMPARE(enabled, (QStringList{"imgPos", "imgLs"}));
}

void TestMainWindow::onePagePerCaption()
{
    TfrmMain w;
    // OpenInTab returns the new screen, which carries the tag 77. The screen sits inside the tab's
    // page widget, which is why parentWidget is compared.
    auto *first = qobject_cast<TfrmInBase *>(w.OpenInTab(QStringLiteral("TfrmTestPage"), QStringLiteral("测试"), 77));
    QVERIFY(first);
    QCOMPARE(first->tag(), 77);
    QCOMPARE(w.pager()->currentWidget(), first->parentWidget());
    w.imgHomeClick();
    QCOMPARE(w.pager()->currentIndex(), 0);
    // A second open with the same caption returns null and switches to the existing page.
    QVERIFY(!w.OpenInTab(QStringLiteral("TfrmTestPage"), QStringLiteral("测试"), 77));
    QCOMPARE(w.pager()->currentWidget(), first->parentWidget()); // brought forward, not doubled

    // The home shortcut "零售日明细" and the entry "零售单据查询" open the same class as two pages.
    w.homePage()->button(4)->click();
    w.NavItemClick(navPosition(w, QStringLiteral("零售单据查询")));
    // Clicking the entry twice still yields one page of its own, so pages are keyed by caption
    // rather than by class.
    w.NavItemClick(navPosition(w, QStringLiteral("零售单据查询")));
    QCOMPARE(pageCaptions(w), (QStringList{"系统首页", "测试", "零售查询", "零售单据查询"}));
    auto *fromHome = qobject_cast<TfrmInBase *>(TfrmMain::ScreenOf(w.FindPage(QStringLiteral("零售查询"))));
    QVERIFY(fromHome);
    // The page opened from the home shortcut carries tag 1103.
    QCOMPARE(fromHome->tag(), 1103);
}

void TestMainWindow::documentEntryStartsADocumentOnlyOnANewPage()
{
    TfrmMain w;
    const int entry = navPosition(w, QStringLiteral("进货单"));
    w.NavItemClick(entry);
    QCOMPARE(PageLog::started, 1);
    w.NavItemClick(entry);
    QCOMPARE(PageLog::started, 1);
    QCOMPARE(pageCaptions(w), (QStringList{"系统首页", "进货单"}));
}

void TestMainWindow::dialogsAreDestroyedWhenClosed()
{
    TfrmMain w;
    const int before = PageLog::alive;
    // OnNextModal rejects the dialog as soon as it is shown modally. Afterwards no test dialog may
    // still be alive, and no tab may have been added.
    OnNextModal<QDialog>([&] { w.NavItemClick(navPosition(w, QStringLiteral("参数设置"))); },
                         [](QDialog *d) { d->reject(); });
    QCOMPARE(PageLog::alive, before);
    QCOMPARE(w.pager()->count(), 1);
}

void TestMainWindow::unregisteredClassDoesNothing()
{
    ScriptedMessages msgs;
    // An entry naming a class that this program does not hold.
    TestDb::exec(QStringLiteral("update menus set classname='TfrmNoSuchScreen' where menuname='会员档案'"));
    TfrmMain w;
    QVERIFY(!w.OpenInTab(QStringLiteral("TfrmNoSuchScreen"), QStringLiteral("无"), 1));
    w.ShowModalByClass(QStringLiteral("TfrmNoSuchScreen"));
    w.NavItemClick(navPosition(w, QStringLiteral("会员档案")));
    // An unknown menu action and a click on an index past the last item must also do nothing.
    w.RunMenuAction(1, QStringLiteral("Other"), QStringLiteral("其他"));
    w.NavItemClick(9999);
    QCOMPARE(w.pager()->count(), 1);
    // Unlike a screen that fails to open, an unknown class is ignored without any message.
    QVERIFY(msgs.shown.isEmpty());
}

void TestMainWindow::screenThatCannotOpenSaysSo()
{
    ScriptedMessages msgs;
    TfrmMain w;
    QVERIFY(!w.OpenInTab(QStringLiteral("TfrmFailingPage"), QStringLiteral("坏"), 1));
    QCOMPARE(w.pager()->count(), 1); // no empty page left behind
    QCOMPARE(msgs.lastText(), QStringLiteral("打开失败(no such table)"));
    w.ShowModalByClass(QStringLiteral("TfrmFailingDialog"));
    QCOMPARE(msgs.lastText(), QStringLiteral("打开失败(disk I/O error)"));
    QCOMPARE(msgs.shown.size(), 2);
    // Both failures use the error caption, with the DbError text inside the parentheses.
    QCOMPARE(msgs.shown.first().caption, QStringLiteral("错误"));
}

void TestMainWindow::closingAPageAsksTheScreen_data()
{
    // answer is stored as an int and cast back to PageLog::Answer in the test.
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<QString>("message");
    QTest::newRow("may close") << int(PageLog::Yes) << true << QString();
    QTest::newRow("keeps its page") << int(PageLog::No) << false << QString();
    QTest::newRow("error while asking") << int(PageLog::Throw) << false << QStringLiteral("database is locked");
}

void TestMainWindow::closingAPageAsksTheScreen()
{
    QFETCH(int, answer);
    QFETCH(bool, closes);
    QFETCH(QString, message);
    ScriptedMessages msgs;
    TfrmMain w;
    w.OpenInTab(QStringLiteral("TfrmTestPage"), QStringLiteral("一"), 1);
    w.OpenInTab(QStringLiteral("TfrmTestPage"), QStringLiteral("二"), 2);
    PageLog::answer = PageLog::Answer(answer);
    const int alive = PageLog::alive;
    // Index 2 is the tab "二"; the return value says whether it closed.
    QCOMPARE(w.pager1ClosePage(2), closes);
    // A closed page is deleted later, so DeferredDelete events are flushed before PageLog::alive
    // is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(PageLog::asked, 1);
    QCOMPARE(msgs.lastText(), message);
    if (closes) {
        QCOMPARE(pageCaptions(w), (QStringList{"系统首页", "一"}));
        QCOMPARE(w.pager()->currentIndex(), 1); // the page to its left
        QCOMPARE(PageLog::alive, alive - 1);
    } else {
        QCOMPARE(pageCaptions(w), (QStringList{"系统首页", "一", "二"}));
        QCOMPARE(PageLog::alive, alive);
    }
    QVERIFY(!w.pager1ClosePage(0)); // the home page stays
    QCOMPARE(w.pager()->widget(0)->objectName(), QStringLiteral("pageHome"));
}

void TestMainWindow::exitStoresTheOpenGroup_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("No: keeps running") << false;
    QTest::newRow("Yes: ends") << true;
}

void TestMainWindow::exitStoresTheOpenGroup()
{
    QFETCH(bool, yes);
    ScriptedMessages msgs;
    // The single answer goes to the exit confirmation.
    msgs.answers = {yes};
    TfrmMain w;
    w.show();
    w.nav()->groupButton(3)->click(); // the user opens 基础资料
    QCOMPARE(w.ExpandedGroupIndex(), 3);
    QVERIFY(!w.nav()->isExpanded(1)); // one group at a time
    // close() returns whether the window accepted the close.
    QCOMPARE(w.close(), yes);
    QCOMPARE(w.isVisible(), !yes);
    QCOMPARE(msgs.texts(), QStringList{QStringLiteral("确认要退出吗？")});
    // The open group, 3, is stored in the settings even when the user answers No.
    QCOMPARE(ReadIniString(QStringLiteral("System"), QStringLiteral("GroupIndex"), QString()), QStringLiteral("3"));
    TfrmMain next;
    // A new window reads the stored index back and opens group 3.
    QCOMPARE(next.ExpandedGroupIndex(), 3);
}

void TestMainWindow::exitAsksOpenPagesFirst()
{
    ScriptedMessages msgs;
    msgs.defaultAnswer = true;
    TfrmMain w;
    w.show();
    // The page is opened and then left for the home page, so the close has to find it in the
    // background.
    w.OpenInTab(QStringLiteral("TfrmTestPage"), QStringLiteral("进货单"), 1101);
    w.imgHomeClick();
    PageLog::answer = PageLog::No; // an editor whose save was refused
    QVERIFY(!w.close());
    QCOMPARE(w.pager()->currentIndex(), 1); // shown to the user
    PageLog::answer = PageLog::Yes;
    QVERIFY(w.close());
}

// Only a whole number from 0 up to, but not including, the group count (6 here) opens a stored
// group. Any other value opens none (-1), while a settings file without the key falls back to
// group 1.
void TestMainWindow::storedGroupIndex_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<int>("expanded");
    QTest::newRow("first group") << QByteArray("[System]\nGroupIndex=0\n") << 0;
    QTest::newRow("out of range") << QByteArray("[System]\nGroupIndex=6\n") << -1;
    QTest::newRow("negative") << QByteArray("[System]\nGroupIndex=-1\n") << -1;
    QTest::newRow("not a number") << QByteArray("[System]\nGroupIndex=abc\n") << -1;
    QTest::newRow("not a whole number") << QByteArray("[System]\nGroupIndex=2.5\n") << -1;
    QTest::newRow("garbled value") << QByteArray("[System]\nGroupIndex=\x01\xff\xfe\n") << -1;
    // The length 24 copies the whole literal, including the embedded zero byte that the plain
    // constructor would stop at.
    QTest::newRow("unreadable file") << QByteArray("[System\nGroupIndex=2\n\x00\xff", 24) << -1;
    QTest::newRow("other settings only") << QByteArray("[Backup]\nPath=/tmp\n") << 1;
}

void TestMainWindow::storedGroupIndex()
{
    QFETCH(QByteArray, ini);
    QFETCH(int, expanded);
    // The settings file is written before the window is built, because the window's group is
    // checked straight after construction.
    QFile f(IniFilePath());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(ini);
    f.close();
    TfrmMain w;
    QCOMPARE(w.ExpandedGroupIndex(), expanded);
}

void TestMainWindow::reorganisationRebuildsBalances()
{
    TestDb::addGoods(QStringLiteral("A1"));
    TestDb::addGoods(QStringLiteral("B2"));
    TestDb::addDocument(1, QStringLiteral("101"), {{QStringLiteral("A1"), 10, 2}, {QStringLiteral("B2"), 4, 1}});
    TestDb::addDocument(2, QStringLiteral("203"), {{QStringLiteral("A1"), 3, 5}});
    // bala starts with an opening quantity of 1 for A1 and wrong received and sold quantities of
    // 99. Stock is qcsl + grsl - lssl, which should become A1 1 + 10 - 3 = 8 and B2 0 + 4 - 0 = 4.
    TestDb::exec(QStringLiteral("insert into bala(spno, qcsl, grsl, lssl) values ('A1', 1, 99, 99)"));
    const QString stock = QStringLiteral("select spno, coalesce(qcsl,0) + coalesce(grsl,0) - coalesce(lssl,0) from bala"
                                         " order by spno");

    ScriptedMessages msgs;
    // The first confirmation is answered No and leaves bala untouched (1 + 99 - 99 = 1); the
    // second is answered Yes.
    msgs.answers = {false, true};
    TfrmMain w;
    const int entry = navPosition(w, QStringLiteral("库存整理"));
    w.NavItemClick(entry);
    QCOMPARE(TestDb::rows(stock), QStringLiteral("A1:1"));
    w.NavItemClick(entry);
    QCOMPARE(TestDb::rows(stock), QStringLiteral("A1:8,B2:4"));
    QCOMPARE(msgs.texts(), (QStringList{"确认要进行库存整理吗？", "确认要进行库存整理吗？", "整理成功"}));
    QCOMPARE(msgs.shown.last().caption, QStringLiteral("提示"));

    // A failure rolls back and says why (the balances are off, so the reorganisation must write).
    TestDb::exec(QStringLiteral("update bala set grsl = grsl + 5 where spno = 'A1'"));
    const QString off = TestDb::rows(stock);
    // From here every update of bala raises "bala locked", so the reorganisation fails on its
    // first write and the stock must equal the off state.
    TestDb::failWhen(QStringLiteral("no_bala"), QStringLiteral("before update on bala"), QStringLiteral("bala locked"));
    msgs.clear();
    msgs.answers = {true};
    w.NavItemClick(entry);
    QCOMPARE(msgs.lastText(), QStringLiteral("整理失败(bala locked)"));
    QCOMPARE(msgs.shown.last().caption, QStringLiteral("错误"));
    QCOMPARE(TestDb::rows(stock), off);
}

// F10 reaches the navigation bar (unfolding it), arrows move within it, Enter opens a group
// or an entry, Esc goes back to the page.
void TestMainWindow::navigationByKeys()
{
    TfrmMain w;
    w.resize(1400, 900);
    w.show();
    // Keyboard focus follows the keys only while the window is active.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // The panel starts folded, so F10 has to unfold it.
    w.CollapseNavPanel();
    auto focused = [] { return qobject_cast<QToolButton *>(QApplication::focusWidget()); };
    QTest::keyClick(&w, Qt::Key_F10);
    QVERIFY(!w.isNavPanelCollapsed());
    QVERIFY(focused() && focused()->property("navItem").toBool()); // an entry of the open group
    QTest::keyClick(focused(), Qt::Key_Home);
    QCOMPARE(focused(), w.nav()->groupButton(0));
    QTest::keyClick(focused(), Qt::Key_Return);
    QVERIFY(w.nav()->isExpanded(0));
    QCOMPARE(focused(), w.nav()->itemButton(0)); // on to the group's first entry
    QTest::keyClick(focused(), Qt::Key_Down);
    QCOMPARE(focused(), w.nav()->itemButton(1));
    QTest::keyClick(focused(), Qt::Key_Up);
    QCOMPARE(focused(), w.nav()->itemButton(0));
    QTest::keyClick(focused(), Qt::Key_Left);
    QCOMPARE(focused(), w.nav()->groupButton(0));
    QTest::keyClick(focused(), Qt::Key_Down);
    // The entry's caption is read before Enter opens it, so its page can be found among the tabs.
    const QString entry = w.nav()->itemButton(0)->text();
    QTest::keyClick(focused(), Qt::Key_Return);
    QVERIFY2(pageCaptions(w).contains(entry), qPrintable(pageCaptions(w).join(',')));
    QTest::keyClick(w.nav()->itemButton(0), Qt::Key_Escape);
    // Esc leaves the bar, so focus ends on a widget outside it.
    QVERIFY(!w.nav()->isAncestorOf(QApplication::focusWidget()));
}

void TestMainWindow::navigationPanelCollapsesAndRestores()
{
    TfrmMain w;
    w.resize(1200, 800);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QWidget *panel = w.findChild<QWidget *>(QStringLiteral("pnlLeft"));
    const int width = panel->width();
    // The collapse goes through TfrmMain::instance(), and the checks that follow are made on w.
    TfrmMain::instance()->CollapseNavPanel();
    QVERIFY(w.isNavPanelCollapsed());
    QVERIFY(!panel->isVisible());
    w.findChild<QToolButton *>(QStringLiteral("btnNavRestore"))->click();
    QVERIFY(panel->isVisible());
    // Restoring gives the panel back the width it had before folding.
    QCOMPARE(panel->width(), width);
}

void TestMainWindow::theTillFoldsThePanelWhileOpen()
{
    TfrmMain w;
    w.resize(1024, 768);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(w.OpenInTab(QStringLiteral("TfrmDjLs"), QStringLiteral("前台零售"), 1102));
    QTRY_VERIFY(w.isNavPanelCollapsed());
    QVERIFY(w.pager1ClosePage(w.pager()->indexOf(w.FindPage(QStringLiteral("前台零售")))));
    // Closing the till page unfolds the panel again and leaves no page with that caption.
    QVERIFY(!w.isNavPanelCollapsed());
    QVERIFY(!w.FindPage(QStringLiteral("前台零售")));
}

QTEST_MAIN(TestMainWindow)
#include "tst_MainWindow.moc"
