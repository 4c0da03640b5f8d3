#include "JxcApplication.h"

#include "ChineseLocale.h"
#include "CoreCall.h"
#include "Messages.h"
#include "ScreenLook.h"

TJxcApplication::TJxcApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    // Only the name: a display name would be added to every window's caption (" — ...") by the
    // desktop, and the captions are the screens' own. The kit installs the Chinese locale at start
    // (InstallChineseLocale); calling it again changes nothing.
    setApplicationName(QStringLiteral("Tesmira进销存管理系统"));
    InstallChineseLocale();
    setFont(ScreenFont());
}

bool TJxcApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        Msg::Error(ExceptionText(e));
    } catch (...) {
        Msg::Error(QStringLiteral("未知错误"));
    }
    return false;
}
