#include "JxcApplication.h"

#include "CoreCall.h"
#include "Messages.h"
#include "ScreenLook.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

TJxcApplication::TJxcApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Tesmira进销存管理系统"));
    setApplicationDisplayName(QStringLiteral("Tesmira进销存管理系统"));
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    // 确定 / 取消 / 是 / 否 on the standard dialogs.
    auto *qt = new QTranslator(this);
    if (qt->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        || qt->load(QStringLiteral("qtbase_zh_CN"), QStringLiteral("/usr/share/qt6/translations")))
        installTranslator(qt);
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
