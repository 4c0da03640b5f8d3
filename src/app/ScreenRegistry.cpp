/*
 * Maps screen class names to a kind and a factory in one lazily built hash. Every lookup goes
 * through keyOf, so names match regardless of case and surrounding spaces.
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

QString keyOf(const QString &className)
{
    // For example, " TfrmAbout " becomes "tfrmabout".
    return className.trimmed().toLower();
}
} // namespace

bool ScreenRegistry::add(const QString &className, Kind kind, Factory factory)
{
    // Adding a name again replaces the earlier entry. The result is always true, so a call can
    // initialise a static.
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
    // Unknown names create nothing and return null.
    if (it == entries().constEnd())
        return nullptr;
    return it->factory(parent);
}
