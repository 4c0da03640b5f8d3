#pragma once
// The main window: banner, navigation on a collapsible left panel, the tab workspace with
// its home page, and the status bar. Screens open by their registered class name.

#include "Navigation.h"

#include <QHash>
#include <QMainWindow>

class QLabel;
class QSplitter;
class QTabWidget;
class QToolButton;
class TBanner;
class THomePage;
class TNavBar;

class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    // Builds the navigation for the session's operator, the shortcut rights and the status bar.
    explicit TfrmMain(QWidget *parent = nullptr);
    ~TfrmMain() override;

    // The main window while it exists (screens use it to collapse the left panel).
    static TfrmMain *instance();
    // Shows the window maximised (filling the screen also where no window manager maximises).
    void ShowMaximised();

    // Opens a registered screen as the page `caption` and returns it; when that page is
    // already open it is activated and nothing is returned; unknown classes do nothing.
    QWidget *OpenInTab(const QString &className, const QString &caption, int tag);
    // Opens (or brings forward) the page of the operator's navigation entry for `className` and
    // returns its screen; nullptr when the operator has no such entry.
    QWidget *OpenPageOf(const QString &className);
    // Shows a registered screen as a modal dialog and destroys it afterwards.
    void ShowModalByClass(const QString &className);
    static bool HasMenuRight(qint64 menuid);

    // The page of the workspace captioned `caption`, or nullptr.
    QWidget *FindPage(const QString &caption) const;
    // The screen on a page, or nullptr.
    static QWidget *ScreenOf(QWidget *page);
    // Asks the page's screen whether it may close and closes it; false keeps it.
    bool pager1ClosePage(int index);

    void CollapseNavPanel();
    void RestoreNavPanel();
    bool isNavPanelCollapsed() const { return m_navCollapsed; }

    void BuildNavigation();
    void ExpandGroup(int index);
    // The group to open at start from jxct.ini (System/GroupIndex, default 1); -1 for none.
    static int StoredGroupIndex();
    int ExpandedGroupIndex() const;
    void NavItemClick(int position);
    void HelpItemClick(const QString &caption);
    void RunMenuAction(qint64 menuid, const QString &className, const QString &caption);
    void ReorganiseStock();
    void ApplyShortcutRights();
    // Opens the user manual beside the program; a missing file does nothing.
    static void OpenHelpDocument();

    TNavBar *nav() const { return m_nav; }
    QTabWidget *pager() const { return m_pager; }
    THomePage *homePage() const { return m_home; }
    // The entry behind a navigation position (nullptr for help entries and empty slots).
    const TMyItemObject *MenuItem(int position) const;

    void imgHomeClick();
    void imgHelpClick();
    void imgExitClick();

protected:
    void closeEvent(QCloseEvent *e) override; // FormClose

private:
    QWidget *buildLeftPanel();
    QWidget *buildWorkspace();
    void buildStatusBar();
    void CollapseOtherGroups(int expanded);
    // The keyboard goes to the current page (its last focused control, else the screen) unless
    // it is already there; after a page change and after the navigation panel is collapsed.
    void focusCurrentPage();
    // A till offline: "服务器连接中断，暂时只能前台零售" for any screen but the till's.
    bool refusedOffline(const QString &className);
    // Open back-office pages wait, disabled, while the till is offline.
    void followTill();
    void homeShortcutClick(int index);
    bool askScreensToClose();

    TBanner *m_banner = nullptr;
    QSplitter *m_splitter = nullptr;
    QWidget *m_leftHost = nullptr;
    QWidget *m_leftPanel = nullptr;
    QWidget *m_leftStrip = nullptr;
    TNavBar *m_nav = nullptr;
    QTabWidget *m_pager = nullptr;
    QWidget *m_pageHome = nullptr;
    THomePage *m_home = nullptr;
    QLabel *m_pnlOper = nullptr;
    QLabel *m_pnlDate = nullptr;
    QLabel *m_pnlUnit = nullptr;
    bool m_navCollapsed = false;
    int m_leftWidth = 201;

    QHash<int, TMyItemObject> FMenuItems; // by navigation position
    QHash<int, QString> m_helpItems;      // help entries by position
};
