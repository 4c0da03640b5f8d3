/*
 * Builds and runs the main window: a banner on top, then a splitter with a collapsible navigation
 * panel on the left and a tab workspace on the right, and a status bar for operator, date and
 * unit. The constructor registers the window in a file-level pointer and hands ScreenRegistry
 * callbacks for opening pages and folding the panel; the destructor undoes both. Navigation
 * clicks, home shortcuts and banner buttons are routed to member handlers. focusCurrentPage puts
 * the keyboard back on the current page after tab changes and after collapsing. Closing asks the
 * user, then askScreensToClose.
 */
#include "MainFrm.h"
#include "TillSync.h"

#include <QApplication>
#include <QTimer>

#include "AppSession.h"

#include "Banner.h"
#include "DBFun.h"
#include "HomePage.h"
#include "Icons.h"
#include "IniFile.h"
#include "Messages.h"
#include "NavBar.h"
#include "ScreenRegistry.h"
#include "Session.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

// Set by each constructed window and cleared only by the one it points to, so destroying an older
// window does not null a newer one.
static TfrmMain *s_main = nullptr;

TfrmMain *TfrmMain::instance()
{
    return s_main;
}

TfrmMain::TfrmMain(QWidget *parent) : QMainWindow(parent)
{
    s_main = this;
    // Only a till sync already running at construction is followed; each of its status signals
    // re-runs followTill.
    if (TillSync *sync = TillSync::running())
        connect(sync, &TillSync::status, this, [this] { followTill(); });
    // Both lambdas capture this. The destructor replaces them with empty functions, so registry
    // calls after destruction do not reach a dead window.
    ScreenRegistry::setPageOpener([this](const QString &className) { return OpenPageOf(className); });
    ScreenRegistry::setNavPanelHook([this](bool collapse) { collapse ? CollapseNavPanel() : RestoreNavPanel(); });
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Tesmira进销存管理系统【V9.1.2】（Build 20141012）"));
    setWindowIcon(QIcon(Icons::AppLogo(64)));
    setMinimumSize(900, 600);

    auto *central = new QWidget(this);
    auto *v = new QVBoxLayout(central);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    m_banner = new TBanner(central);
    v->addWidget(m_banner);
    m_splitter = new QSplitter(Qt::Horizontal, central);
    m_splitter->setObjectName(QStringLiteral("splitter"));
    m_splitter->setChildrenCollapsible(false);
    m_splitter->setHandleWidth(4);
    m_splitter->addWidget(buildLeftPanel());
    m_splitter->addWidget(buildWorkspace());
    // Only the workspace takes extra width on resize. The left panel starts at m_leftWidth (201)
    // and keeps its width.
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({m_leftWidth, 1000});
    v->addWidget(m_splitter, 1);
    setCentralWidget(central);
    buildStatusBar();

    connect(m_banner->imgHome, &QToolButton::clicked, this, &TfrmMain::imgHomeClick);
    connect(m_banner->imgHelp, &QToolButton::clicked, this, &TfrmMain::imgHelpClick);
    connect(m_banner->imgExit, &QToolButton::clicked, this, &TfrmMain::imgExitClick);

    // FormCreate
    BuildNavigation();
    // The constructor's order matters here. The navigation needs m_nav from buildLeftPanel, the
    // shortcut rights need the home page buttons from buildWorkspace, and the three texts need the
    // labels made by buildStatusBar.
    ApplyShortcutRights();
    m_pnlOper->setText(QStringLiteral("操作员：") + CurrentSession().operName);
    m_pnlDate->setText(QStringLiteral("业务日期：") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    m_pnlUnit->setText(QStringLiteral("使用单位：") + DBFun::GetParam(QStringLiteral("DW")));
}

TfrmMain::~TfrmMain()
{
    if (s_main == this) {
        s_main = nullptr;
        ScreenRegistry::setPageOpener({});
        ScreenRegistry::setNavPanelHook({});
    }
}

QWidget *TfrmMain::buildLeftPanel()
{
    m_leftHost = new QWidget;
    m_leftHost->setObjectName(QStringLiteral("pnlLeftHost"));
    auto *h = new QHBoxLayout(m_leftHost);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);

    m_leftPanel = new QWidget(m_leftHost);
    m_leftPanel->setObjectName(QStringLiteral("pnlLeft"));
    auto *v = new QVBoxLayout(m_leftPanel);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto *head = new QWidget(m_leftPanel);
    head->setObjectName(QStringLiteral("pnlNavHead"));
    head->setAttribute(Qt::WA_StyledBackground);
    head->setStyleSheet(QStringLiteral("#pnlNavHead { background: #d3e2f4; border-bottom: 1px solid #a9c1e0; }"
                                       "QLabel { color: #1d3557; font-weight: bold; }"
                                       "QToolButton { border: none; }"
                                       "QToolButton:hover { background: #b9d0ee; border-radius: 3px; }"));
    auto *hh = new QHBoxLayout(head);
    hh->setContentsMargins(8, 3, 3, 3);
    hh->addWidget(new QLabel(QStringLiteral("功能导航"), head), 1);
    auto *collapse = new QToolButton(head);
    collapse->setObjectName(QStringLiteral("btnNavCollapse"));
    collapse->setToolTip(QStringLiteral("收起导航栏"));
    collapse->setIcon(QIcon(Icons::GlyphPixmap(Icons::Glyph::Collapse, 16, QColor(0x1d3557))));
    collapse->setFocusPolicy(Qt::NoFocus);
    hh->addWidget(collapse);
    v->addWidget(head);
    m_nav = new TNavBar(m_leftPanel);
    v->addWidget(m_nav, 1);
    h->addWidget(m_leftPanel);

    m_leftStrip = new QWidget(m_leftHost);
    m_leftStrip->setObjectName(QStringLiteral("pnlLeftStrip"));
    m_leftStrip->setAttribute(Qt::WA_StyledBackground);
    m_leftStrip->setStyleSheet(QStringLiteral("#pnlLeftStrip { background: #d3e2f4; border-right: 1px solid #a9c1e0; }"
                                              "QToolButton { border: none; }"
                                              "QToolButton:hover { background: #b9d0ee; }"));
    m_leftStrip->setFixedWidth(22);
    auto *sv = new QVBoxLayout(m_leftStrip);
    sv->setContentsMargins(2, 3, 2, 3);
    auto *restore = new QToolButton(m_leftStrip);
    restore->setObjectName(QStringLiteral("btnNavRestore"));
    restore->setToolTip(QStringLiteral("展开导航栏"));
    restore->setIcon(QIcon(Icons::GlyphPixmap(Icons::Glyph::Expand, 16, QColor(0x1d3557))));
    restore->setFocusPolicy(Qt::NoFocus);
    sv->addWidget(restore);
    sv->addStretch(1);
    // Hidden until CollapseNavPanel swaps it in for the panel; the host shows exactly one of the
    // two at a time.
    m_leftStrip->hide();
    h->addWidget(m_leftStrip);

    // Also the floor CollapseNavPanel applies when it remembers the width.
    m_leftPanel->setMinimumWidth(150);
    connect(collapse, &QToolButton::clicked, this, &TfrmMain::CollapseNavPanel);
    connect(restore, &QToolButton::clicked, this, &TfrmMain::RestoreNavPanel);
    connect(m_nav, &TNavBar::groupExpanded, this, &TfrmMain::CollapseOtherGroups);
    connect(m_nav, &TNavBar::itemClicked, this, &TfrmMain::NavItemClick);
    // F10 reaches the navigation bar from anywhere in the window (opening a folded panel);
    // Esc there goes back to the page.
    auto *toNav = new QShortcut(QKeySequence(Qt::Key_F10), this);
    toNav->setObjectName(QStringLiteral("keyNav"));
    // A folded panel is reopened first, since a hidden bar cannot take the keyboard.
    connect(toNav, &QShortcut::activated, this, [this] {
        if (m_navCollapsed)
            RestoreNavPanel();
        m_nav->focusBar();
    });
    connect(m_nav, &TNavBar::leaveRequested, this, [this] {
        // Esc from the bar returns to the current tab's page; without one nothing happens.
        if (QWidget *page = m_pager ? m_pager->currentWidget() : nullptr)
            page->setFocus(Qt::ShortcutFocusReason);
    });
    collapse->setToolTip(QStringLiteral("收起导航栏（F10 到导航栏）"));
    return m_leftHost;
}

QWidget *TfrmMain::buildWorkspace()
{
    m_pager = new QTabWidget;
    m_pager->setObjectName(QStringLiteral("pager1"));
    m_pager->setTabsClosable(true);
    m_pager->setUsesScrollButtons(true);
    m_pager->setDocumentMode(true);
    m_pager->setElideMode(Qt::ElideNone);
    m_pager->setStyleSheet(QStringLiteral(
        "QTabBar::tab { padding: 5px 10px; min-width: 70px; border: 1px solid #a9c1e0; border-bottom: none;"
        "  border-top-left-radius: 4px; border-top-right-radius: 4px; background: #e3ecf7; margin-right: 2px; }"
        "QTabBar::tab:selected { background: white; color: #0f3a70; font-weight: bold; }"
        "QTabBar::tab:hover:!selected { background: #f0f6fd; }"));

    m_pageHome = new QWidget;
    m_pageHome->setObjectName(QStringLiteral("pageHome"));
    m_pageHome->setProperty("caption", QStringLiteral("系统首页"));
    auto *hv = new QVBoxLayout(m_pageHome);
    hv->setContentsMargins(0, 0, 0, 0);
    m_home = new THomePage(m_pageHome);
    hv->addWidget(m_home);
    m_pager->addTab(m_pageHome, QStringLiteral("系统首页"));
    m_pager->setTabIcon(0, QIcon(Icons::GlyphPixmap(Icons::Glyph::Home, 16, QColor(0x2a64a8))));
    // The home page has no close button.
    m_pager->tabBar()->setTabButton(0, QTabBar::RightSide, nullptr);
    // The left side is cleared too, because some styles place the close button there.
    m_pager->tabBar()->setTabButton(0, QTabBar::LeftSide, nullptr);

    auto *list = new QToolButton(m_pager);
    list->setObjectName(QStringLiteral("btnPageList"));
    list->setToolTip(QStringLiteral("打开的页面"));
    list->setArrowType(Qt::DownArrow);
    list->setAutoRaise(true);
    list->setFixedSize(26, 26);
    list->setStyleSheet(QStringLiteral("QToolButton { border: 1px solid transparent; border-radius: 3px; }"
                                       "QToolButton:hover { background: #d3e2f4; border-color: #a9c1e0; }"
                                       "QToolButton::menu-indicator { image: none; }"));
    list->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(list);
    list->setMenu(menu);
    // The menu is rebuilt each time it opens, so it lists the tabs as they are then, with the
    // current one checked. Each action keeps the index it had at that moment.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        menu->clear();
        for (int i = 0; i < m_pager->count(); ++i) {
            QAction *a = menu->addAction(m_pager->tabText(i));
            a->setCheckable(true);
            a->setChecked(i == m_pager->currentIndex());
            connect(a, &QAction::triggered, this, [this, i] { m_pager->setCurrentIndex(i); });
        }
    });
    m_pager->setCornerWidget(list, Qt::TopRightCorner);

    // Close requests go through pager1ClosePage, which may keep the page. The focus move on
    // currentChanged is queued with a zero timer, so it runs after the tab change has been fully
    // processed.
    connect(m_pager, &QTabWidget::tabCloseRequested, this, [this](int index) { pager1ClosePage(index); });
    // The page's keys work as soon as it is current again, wherever the keyboard was before.
    connect(m_pager, &QTabWidget::currentChanged, this,
            [this] { QTimer::singleShot(0, this, &TfrmMain::focusCurrentPage); });
    connect(m_home, &THomePage::shortcutClicked, this, &TfrmMain::homeShortcutClick);
    return m_pager;
}

void TfrmMain::buildStatusBar()
{
    // Each call appends a label to the status bar, so the call order below is the left-to-right
    // order.
    auto panel = [this](const char *name, int width) {
        auto *l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        l->setMinimumWidth(width);
        l->setContentsMargins(4, 0, 4, 0);
        statusBar()->addWidget(l);
        return l;
    };
    m_pnlOper = panel("pnlOper", 150);
    m_pnlDate = panel("pnlDate", 150);
    m_pnlUnit = panel("pnlUnit", 200);
    statusBar()->setStyleSheet(QStringLiteral("QStatusBar { background: #e6eef8; border-top: 1px solid #a9c1e0; }"
                                              "QStatusBar::item { border-right: 1px solid #a9c1e0; }"));
}

void TfrmMain::CollapseNavPanel()
{
    if (m_navCollapsed)
        return;
    // Remembers the panel width for RestoreNavPanel, never below the 150-pixel minimum.
    m_leftWidth = qMax(m_leftPanel->width(), 150);
    m_leftPanel->hide();
    m_leftStrip->show();
    // Capping the host at the strip's 22 pixels stops the splitter from widening the folded panel;
    // RestoreNavPanel lifts the cap.
    m_leftHost->setMaximumWidth(m_leftStrip->width());
    m_splitter->setSizes({m_leftStrip->width(), m_splitter->width()});
    m_navCollapsed = true;
    // The keyboard may have been in the bar that is now hidden, so it is handed to the page.
    focusCurrentPage();
}

void TfrmMain::focusCurrentPage()
{
    QWidget *page = m_pager->currentWidget();
    // Nothing is done for a missing or hidden page, for focus already inside the page, or while
    // another window such as a dialog holds the keyboard.
    if (!page || !page->isVisible())
        return;
    QWidget *now = QApplication::focusWidget();
    if (now && (now == page || page->isAncestorOf(now)))
        return;
    if (now && now->window() != this)
        return; // a dialog has the keyboard
    QWidget *screen = ScreenOf(page);
    QWidget *target = page->focusWidget();
    // The page's last focused control is used only while it is visible and enabled. Otherwise the
    // screen on the page takes the keyboard, else the page itself.
    if (!target || !target->isVisible() || !target->isEnabled())
        target = screen ? screen : page;
    activateWindow();
    target->setFocus();
}

void TfrmMain::RestoreNavPanel()
{
    if (!m_navCollapsed)
        return;
    m_leftStrip->hide();
    m_leftPanel->show();
    m_leftHost->setMaximumWidth(QWIDGETSIZE_MAX);
    // Gives the remembered width back to the panel and the rest to the workspace: a 1200-pixel
    // splitter with m_leftWidth 201 gets {201, 999}. The qMax keeps the workspace at 1 or more
    // when the splitter is narrower than the panel.
    m_splitter->setSizes({m_leftWidth, qMax(m_splitter->width() - m_leftWidth, 1)});
    m_navCollapsed = false;
}

void TfrmMain::ShowMaximised()
{
    // The geometry is set to the screen's available area first, so the window fills it even where
    // showMaximized has no effect.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());
    showMaximized();
}

void TfrmMain::imgHomeClick()
{
    m_pager->setCurrentWidget(m_pageHome);
}

void TfrmMain::imgHelpClick()
{
    OpenHelpDocument();
}

void TfrmMain::imgExitClick()
{
    close();
}

void TfrmMain::closeEvent(QCloseEvent *e)
{
    const bool quit = Msg::Ask(QStringLiteral("确认要退出吗？"), this);
    // The open group is remembered whatever the answer.
    WriteIniString(QStringLiteral("System"), QStringLiteral("GroupIndex"), QString::number(ExpandedGroupIndex()));
    // The screens are asked only after the user agreed. Either refusal ignores the event and keeps
    // the window open.
    if (quit && askScreensToClose())
        e->accept();
    else
        e->ignore();
}
