/*
 * Reads and writes section/key values in jxct.ini in the program's directory through QSettings in
 * INI format, with each call opening its own QSettings.
 */
#include "IniFile.h"

#include "MyFun.h"

#include <QFileInfo>
#include <QSettings>

QString IniFilePath()
{
    return MyFun::ProgramDir() + QStringLiteral("/jxct.ini");
}

static QString settingsKey(const QString &section, const QString &key)
{
    // QSettings groups keys by slash, so section "Col" and key "w" become "Col/w".
    return section + QLatin1Char('/') + key;
}

void WriteIniString(const QString &section, const QString &key, const QString &value)
{
    QSettings ini(IniFilePath(), QSettings::IniFormat);
    ini.setValue(settingsKey(section, key), value);
    // Writes the change to the file before the function returns.
    ini.sync();
}

QString ReadIniString(const QString &section, const QString &key, const QString &def)
{
    const QString path = IniFilePath();
    if (!QFileInfo::exists(path))
        return def;
    QSettings ini(path, QSettings::IniFormat);
    const QVariant v = ini.value(settingsKey(section, key));
    if (!v.isValid())
        return def;
    // A value with commas comes back as a list; the file holds it as one text.
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(QLatin1Char(','));
    return v.toString();
}

int ReadIniInt(const QString &section, const QString &key, int def)
{
    bool ok = false;
    // The default is passed in as text, so a missing key parses back to def; " 12 " trims to 12,
    // while "abc" fails to parse and gives def.
    const int v = ReadIniString(section, key, QString::number(def)).trimmed().toInt(&ok);
    return ok ? v : def;
}

void WriteIniInt(const QString &section, const QString &key, int value)
{
    WriteIniString(section, key, QString::number(value));
}
