/*
 * Sets zh_CN as QLocale's default and installs one Qt base translator on the application; this
 * runs automatically when the application object starts.
 */
#include "ChineseLocale.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

void InstallChineseLocale()
{
    const QLocale zh(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(zh);
    QCoreApplication *app = QCoreApplication::instance();
    const QString name = QStringLiteral("qtbase_zh_CN");
    // The object name marks an installed translator, so a second call only sets the locale again.
    if (!app || app->findChild<QTranslator *>(name, Qt::FindDirectChildrenOnly))
        return;
    auto *qt = new QTranslator(app);
    qt->setObjectName(name);
    // Tries Qt's own translations directory, then a fixed system path; if both fail, the
    // translator is deleted.
    if (qt->load(zh, QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        qt->load(name, QStringLiteral("/usr/share/qt6/translations")))
        QCoreApplication::installTranslator(qt);
    else
        delete qt;
}

Q_COREAPP_STARTUP_FUNCTION(InstallChineseLocale)
