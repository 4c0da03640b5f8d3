// The main window's tab workspace: opening screens by class name and closing their pages.
#include "CoreCall.h"
#include "MainFrm.h"

#include "InBase.h"
#include "JxcApplication.h"
#include "Messages.h"
#include "ScreenRegistry.h"
#include "TillLink.h"

#include <QDialog>
#include <QTabWidget>
#include <QVBoxLayout>
#include <memory>

namespace {
// The screen's answer to "may the page close?"; an error keeps the page.
bool MayClose(QWidget *screen, QWidget *parent)
{
    auto *page = qobject_cast<TfrmInBase *>(screen);
    if (!page)
        return true;
    bool may = false;
    CoreCall(parent, [&] { may = page->CanClosePage(); });
    return may;
}
} // namespace

QWidget *TfrmMain::FindPage(const QString &caption) const
{
    for (int i = 0; i < m_pager->count(); ++i)
        if (m_pager->widget(i)->property("caption").toString() == caption)
            return m_pager->widget(i);
    return nullptr;
}

QWidget *TfrmMain::ScreenOf(QWidget *page)
{
    if (!page)
        return nullptr;
    if (auto *screen = page->findChild<TfrmInBase *>(QString(), Qt::FindDirectChildrenOnly))
        return screen;
    return page->property("screen").value<QWidget *>();
}

QWidget *TfrmMain::OpenInTab(const QString &className, const QString &caption, int tag)
{
    if (!ScreenRegistry::contains(className))
        return nullptr;
    if (QWidget *page = FindPage(caption)) {
        m_pager->setCurrentWidget(page);
        return nullptr;
    }
    if (refusedOffline(className))
        return nullptr;
    auto page = std::make_unique<QWidget>();
    page->setProperty("caption", caption);
    auto *layout = new QVBoxLayout(page.get());
    layout->setContentsMargins(0, 0, 0, 0);
    // The screen belongs to its page and fills it.
    // A screen that cannot read what it shows says so and leaves no page behind.
    QWidget *screen = nullptr;
    if (!CoreCall(
            this, [&] { screen = ScreenRegistry::create(className, page.get()); }, QStringLiteral("打开失败")) ||
        !screen)
        return nullptr;
    screen->setWindowFlags(Qt::Widget);
    if (auto *inBase = qobject_cast<TfrmInBase *>(screen))
        inBase->setTag(tag);
    screen->setProperty("tag", tag);
    page->setProperty("screen", QVariant::fromValue(screen));
    layout->addWidget(screen);
    QWidget *raw = page.release();
    const int index = m_pager->addTab(raw, caption);
    m_pager->setCurrentIndex(index);
    screen->show();
    screen->setFocus();
    return screen;
}

QWidget *TfrmMain::OpenPageOf(const QString &className)
{
    for (const TMyItemObject &item : std::as_const(FMenuItems)) {
        if (item.className.compare(className, Qt::CaseInsensitive) != 0)
            continue;
        if (QWidget *screen = OpenInTab(item.className, item.caption, static_cast<int>(item.menuid)))
            return screen;
        return ScreenOf(FindPage(item.caption)); // the page was open already
    }
    return nullptr;
}

bool TfrmMain::refusedOffline(const QString &className)
{
    // Offline the till sells from its own copy; everything else needs the server.
    if (!TillLink::offline() || className == QLatin1String("TfrmDjLs"))
        return false;
    Msg::Refuse(QStringLiteral("服务器连接中断，暂时只能前台零售"), this);
    return true;
}

void TfrmMain::followTill()
{
    // Pages already open would read the till's copy as if it were the shop: they wait, greyed,
    // until the server is back. The till's own page goes on.
    const bool offline = TillLink::offline();
    for (int i = 0; i < m_pager->count(); ++i) {
        QWidget *page = m_pager->widget(i);
        const QWidget *screen = ScreenOf(page);
        if (screen && screen->objectName() != QLatin1String("frmDjLs"))
            page->setEnabled(!offline);
    }
}

void TfrmMain::ShowModalByClass(const QString &className)
{
    if (refusedOffline(className))
        return;
    std::unique_ptr<QWidget> screen;
    if (!CoreCall(
            this, [&] { screen.reset(ScreenRegistry::create(className, this)); }, QStringLiteral("打开失败")) ||
        !screen)
        return;
    if (auto *dialog = qobject_cast<QDialog *>(screen.get())) {
        dialog->exec();
        return;
    }
    // A screen that is not a dialog gets a dialog frame around it.
    QDialog frame(this);
    frame.setWindowTitle(screen->windowTitle());
    auto *layout = new QVBoxLayout(&frame);
    layout->setContentsMargins(0, 0, 0, 0);
    screen->setWindowFlags(Qt::Widget);
    layout->addWidget(screen.release());
    frame.exec();
}

bool TfrmMain::pager1ClosePage(int index)
{
    QWidget *page = m_pager->widget(index);
    if (!page || page == m_pageHome)
        return false;
    if (!MayClose(ScreenOf(page), this))
        return false;
    if (index > 0)
        m_pager->setCurrentIndex(index - 1);
    m_pager->removeTab(m_pager->indexOf(page));
    page->hide();
    page->deleteLater();
    return true;
}

bool TfrmMain::askScreensToClose()
{
    // Editors with unsaved work get their say before the program ends.
    for (int i = m_pager->count() - 1; i > 0; --i) {
        if (!MayClose(ScreenOf(m_pager->widget(i)), this)) {
            m_pager->setCurrentIndex(i);
            return false;
        }
    }
    return true;
}
