#pragma once
// Every screen class registers itself under its class name; the main window opens screens
// only through this registry. A class derived from TfrmInBase opens as a tab page, any
// other as a modal dialog.
//
//   // in Goods.cpp
//   JXC_REGISTER_SCREEN(TfrmGoods);   // needs a constructor taking (QWidget *parent)

#include "InBase.h"

#include <QString>
#include <functional>
#include <type_traits>

class QWidget;

class ScreenRegistry {
public:
    enum class Kind { Page, Dialog };
    using Factory = std::function<QWidget *(QWidget *parent)>;

    // Returns true so that it can initialise a static flag.
    static bool add(const QString &className, Kind kind, Factory factory);
    // Class names are looked up ignoring letter case.
    static bool contains(const QString &className);
    static Kind kind(const QString &className); // Dialog for an unknown name
    // A new screen, or nullptr when the name is not registered.
    static QWidget *create(const QString &className, QWidget *parent);

    // Pages are opened by the main window, which the screens cannot see: it installs here how it
    // opens (or brings forward) the page of its navigation entry for a class. openPage returns
    // the screen on that page; nullptr when there is no main window or no entry of that class.
    using PageOpener = std::function<QWidget *(const QString &className)>;
    static void setPageOpener(PageOpener opener);
    static QWidget *openPage(const QString &className);
    // The main window's left navigation panel, folded away (true) or shown again (false) by a
    // screen that wants the whole width (the till). Nothing happens without a main window.
    using NavPanelHook = std::function<void(bool collapse)>;
    static void setNavPanelHook(NavPanelHook hook);
    static void setNavPanelCollapsed(bool collapse);

    // Puts another class under a registered name while it lives (tests stand in for screens).
    class Override {
    public:
        Override(const QString &className, Kind kind, Factory factory);
        ~Override();
        Override(const Override &) = delete;
        Override &operator=(const Override &) = delete;

    private:
        QString m_name;
        bool m_had;
        Kind m_kind;
        Factory m_factory;
    };

private:
    static bool take(const QString &className, Kind *kind, Factory *factory);
    static void remove(const QString &className);
};

#define JXC_REGISTER_SCREEN(Class)                                                                                     \
    [[maybe_unused]] static const bool jxcRegistered_##Class = ScreenRegistry::add(                                    \
        QStringLiteral(#Class),                                                                                        \
        std::is_base_of_v<TfrmInBase, Class> ? ScreenRegistry::Kind::Page : ScreenRegistry::Kind::Dialog,              \
        [](QWidget *parent) -> QWidget * { return new Class(parent); })
