/*
 * Maps class names to a kind and a factory in a function-local static hash, so registration from
 * static initialisers works in any order. Lookups ignore case and surrounding spaces. Override
 * swaps in an entry for its lifetime and then restores the previous one, or removes its own. The
 * page opener and the navigation hook are single callbacks set by the host; calls made before they
 * are set return null or do nothing.
 */
#include "ScreenRegistry.h"

#include <QHash>

namespace {
struct Entry {
    ScreenRegistry::Kind kind;
    ScreenRegistry::Factory factory;
};

// Built on first use: screens register from static initialisers in any order.
QHash<QString, Entry> &entries()
{
    static QHash<QString, Entry> map;
    return map;
}

ScreenRegistry::PageOpener &pageOpener()
{
    static ScreenRegistry::PageOpener opener;
    return opener;
}

ScreenRegistry::NavPanelHook &navPanelHook()
{
    static ScreenRegistry::NavPanelHook hook;
    return hook;
}

QString keyOf(const QString &className)
{
    // " TfrmBrand " and "tfrmbrand" give the same key.
    return className.trimmed().toLower();
}
} // namespace

bool ScreenRegistry::add(const QString &className, Kind kind, Factory factory)
{
    // An existing entry for the same key is replaced; the result is always true.
    entries().insert(keyOf(className), Entry{kind, std::move(factory)});
    return true;
}

bool ScreenRegistry::contains(const QString &className)
{
    return entries().contains(keyOf(className));
}

ScreenRegistry::Kind ScreenRegistry::kind(const QString &className)
{
    const auto it = entries().constFind(keyOf(className));
    // Unknown names report Dialog.
    return it == entries().constEnd() ? Kind::Dialog : it->kind;
}

QWidget *ScreenRegistry::create(const QString &className, QWidget *parent)
{
    const auto it = entries().constFind(keyOf(className));
    if (it == entries().constEnd())
        return nullptr;
    return it->factory(parent);
}

bool ScreenRegistry::take(const QString &className, Kind *kind, Factory *factory)
{
    // Copies the entry and leaves it registered; Override's add then replaces it.
    const auto it = entries().constFind(keyOf(className));
    if (it == entries().constEnd())
        return false;
    *kind = it->kind;
    *factory = it->factory;
    return true;
}

void ScreenRegistry::remove(const QString &className)
{
    entries().remove(keyOf(className));
}

ScreenRegistry::Override::Override(const QString &className, Kind kind, Factory factory)
    : m_name(className), m_kind(Kind::Dialog)
{
    // m_had records whether there is an entry to restore later.
    m_had = take(className, &m_kind, &m_factory);
    add(className, kind, std::move(factory));
}

ScreenRegistry::Override::~Override()
{
    // Nested overrides of one name must be destroyed in reverse order, or an outer override
    // restores the wrong factory.
    if (m_had)
        add(m_name, m_kind, std::move(m_factory));
    else
        remove(m_name);
}

void ScreenRegistry::setPageOpener(PageOpener opener)
{
    pageOpener() = std::move(opener);
}

QWidget *ScreenRegistry::openPage(const QString &className)
{
    // With no opener set, nothing opens and the result is null.
    return pageOpener() ? pageOpener()(className) : nullptr;
}

void ScreenRegistry::setNavPanelHook(NavPanelHook hook)
{
    navPanelHook() = std::move(hook);
}

void ScreenRegistry::setNavPanelCollapsed(bool collapse)
{
    // With no hook set, the call does nothing.
    if (navPanelHook())
        navPanelHook()(collapse);
}
