#pragma once
// The settings file jxct.ini beside the program: opened, read or written and closed on every call.

#include <QString>

QString IniFilePath();
void WriteIniString(const QString &section, const QString &key, const QString &value);
// A missing file, section or key gives the default; reading never creates the file.
QString ReadIniString(const QString &section, const QString &key, const QString &def);
// Integer keys (column settings, group index); a value that is not a number gives the default.
int ReadIniInt(const QString &section, const QString &key, int def);
void WriteIniInt(const QString &section, const QString &key, int value);
