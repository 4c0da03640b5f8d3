// The main window's navigation bar, its entries and the built-in actions.
#include "CoreCall.h"
#include "MainFrm.h"

#include "AppSession.h"

#include "BusyProgress.h"
#include "CbFun.h"
#include "HomePage.h"
#include "Icons.h"
#include "InBase.h"
#include "IniFile.h"
#include "JxcApplication.h"
#include "Messages.h"
#include "MyFun.h"
#include "NavBar.h"
#include "Session.h"
#include "WaitCursor.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QSettings>
#include <QToolButton>
#include <QUrl>

namespace {
// The same constants are the captions shown in the help group and the keys HelpItemClick compares
// against, so renaming one renames both.
const QString HelpTopics = QStringLiteral("帮助主题");
const QString About = QStringLiteral("关于");

// The current operator number is compared case-insensitively with Navigation::AdminOperNo.
bool isAdmin()
{
    return CurrentSession().operNo.compare(Navigation::AdminOperNo, Qt::CaseInsensitive) == 0;
}

} // namespace

// Both position maps are cleared together with the bar because TNavBar::clear restarts entry
// positions at 0. The help group gets two fixed entries and every other group gets its loaded
// items, each recorded under the position addItem returns.
void TfrmMain::BuildNavigation()
{
    m_nav->clear();
    FMenuItems.clear();
    m_helpItems.clear();
    const QList<NavGroup> groups = Navigation::LoadNavigation(CurrentSession().operNo);
    for (const NavGroup &g : groups) {
        const int group = m_nav->addGroup(g.caption, Icons::NavIcon(g.imageIndex));
        if (g.isHelp) {
            // FillHelpGroup
            for (const QString &caption : {HelpTopics, About})
                m_helpItems.insert(m_nav->addItem(group, caption, Icons::NavIcon(2)), caption);
        } else {
            // FillModuleGroup
            for (const TMyItemObject &item : g.items)
                FMenuItems.insert(m_nav->addItem(group, item.caption, Icons::NavIcon(item.imageIndex)), item);
        }
        // A group that received no entries is hidden but keeps its index, so group indices still
        // follow load order.
        m_nav->setGroupVisible(group, m_nav->groupItemCount(group) > 0);
    }
    // Reopens the group remembered in the settings; -1 leaves every group closed.
    ExpandGroup(StoredGroupIndex());
}

int TfrmMain::StoredGroupIndex()
{
    // A settings file that cannot be read, or a setting that is not a whole number, opens no group.
    if (QFileInfo::exists(IniFilePath()) &&
        QSettings(IniFilePath(), QSettings::IniFormat).status() != QSettings::NoError)
        return -1;
    bool ok = false;
    // A missing setting defaults to "1", which opens the second group. A value of " 2 " trims to
    // 2, while "abc" fails toInt and gives -1.
    const int index =
        ReadIniString(QStringLiteral("System"), QStringLiteral("GroupIndex"), QStringLiteral("1")).trimmed().toInt(&ok);
    return ok ? index : -1;
}

// Everything is collapsed first so that at most one group is open. An index of -1 or one past
// groupCount leaves all groups closed.
void TfrmMain::ExpandGroup(int index)
{
    for (int i = 0; i < m_nav->groupCount(); ++i)
        m_nav->setExpanded(i, false);
    if (index >= 0 && index < m_nav->groupCount())
        m_nav->setExpanded(index, true);
}

int TfrmMain::ExpandedGroupIndex() const
{
    for (int i = 0; i < m_nav->groupCount(); ++i)
        if (m_nav->isExpanded(i))
            return i;
    // No open group gives -1.
    return -1;
}

// Passing -1 collapses every group.
void TfrmMain::CollapseOtherGroups(int expanded)
{
    for (int i = 0; i < m_nav->groupCount(); ++i)
        if (i != expanded)
            m_nav->setExpanded(i, false);
}

// The pointer points into FMenuItems and lasts only until the map changes. It is null for help
// positions and unknown positions.
const TMyItemObject *TfrmMain::MenuItem(int position) const
{
    const auto it = FMenuItems.constFind(position);
    return it == FMenuItems.constEnd() ? nullptr : &it.value();
}

// Help entries are checked first. Menu type "T" runs a built-in action, otherwise show type "IN"
// opens a tab and "MD" a modal. Both comparisons ignore case, and any other type does nothing.
void TfrmMain::NavItemClick(int position)
{
    if (m_helpItems.contains(position)) {
        HelpItemClick(m_helpItems.value(position));
        return;
    }
    const TMyItemObject *found = MenuItem(position);
    if (!found)
        return;
    const TMyItemObject item = *found; // the bar may be rebuilt while the screen runs
    if (item.menuType.compare(QLatin1String("T"), Qt::CaseInsensitive) == 0)
        RunMenuAction(item.menuid, item.className, item.caption);
    else if (item.showType.compare(QLatin1String("IN"), Qt::CaseInsensitive) == 0)
        OpenInTab(item.className, item.caption, static_cast<int>(item.menuid));
    else if (item.showType.compare(QLatin1String("MD"), Qt::CaseInsensitive) == 0)
        ShowModalByClass(item.className);
}

// A caption that matches neither constant is ignored.
void TfrmMain::HelpItemClick(const QString &caption)
{
    if (caption == HelpTopics)
        OpenHelpDocument();
    else if (caption == About)
        ShowModalByClass(QStringLiteral("TfrmAbout"));
}

void TfrmMain::OpenHelpDocument()
{
    const QString path = MyFun::ProgramDir() + QStringLiteral("/帮助文档.html");
    // When the help file is missing, nothing happens and no message is shown.
    if (QFileInfo::exists(path))
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

// Only these three class names are handled; any other name is ignored.
void TfrmMain::RunMenuAction(qint64 menuid, const QString &className, const QString &caption)
{
    const auto is = [&className](const char *name) {
        return className.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    };
    // OpenInTab returns null for a page that is already open, and qobject_cast gives null for a
    // screen that is not a TfrmInBase; in both cases no document is started.
    if (is("TfrmDjCg") || is("TfrmDjPd")) {
        // A new page starts a new document; an open page is only brought forward.
        if (auto *screen = qobject_cast<TfrmInBase *>(OpenInTab(className, caption, static_cast<int>(menuid))))
            screen->StartNewDocument();
    } else if (is("Yewh")) {
        ReorganiseStock();
    }
}

void TfrmMain::ReorganiseStock()
{
    // Answering no leaves stock untouched.
    if (!Msg::Ask(QStringLiteral("确认要进行库存整理吗？"), this))
        return;
    // The wait cursor and the note go with the action, before any message is shown.
    if (!CoreCall(
            this,
            [this] {
                WaitCursor busy;
                BusyProgress note(QStringLiteral("正在整理库存，请稍候…"), 0, this);
                CbFun::ReorganiseStock();
            },
            QStringLiteral("整理失败")))
        return;
    // Reached only when CoreCall reports success; on failure the text passed to it is the failure
    // caption.
    Msg::Info(QStringLiteral("整理成功"), this);
}

bool TfrmMain::HasMenuRight(qint64 menuid)
{
    return Navigation::HasMenuRight(menuid, CurrentSession().operNo);
}

// An administrator gets every shortcut. Other operators get each button enabled according to its
// "tag" property, read as a menu id. m_home must have a button for every entry in
// THomePage::shortcuts().
void TfrmMain::ApplyShortcutRights()
{
    const bool admin = isAdmin();
    for (int i = 0; i < THomePage::shortcuts().size(); ++i) {
        QToolButton *b = m_home->button(i);
        b->setEnabled(admin || HasMenuRight(b->property("tag").toInt()));
    }
}

// The index must be valid for at(). A shortcut with an empty caption opens as a modal dialog;
// otherwise it opens a tab with its caption and tag.
void TfrmMain::homeShortcutClick(int index)
{
    const THomePage::Shortcut &s = THomePage::shortcuts().at(index);
    if (s.caption.isEmpty())
        ShowModalByClass(s.className);
    else
        OpenInTab(s.className, s.caption, s.tag);
}
