/*
 * Reads and writes the customer display's settings in the ini section CustomerDisplay, and builds
 * the bytes that show one amount or clear the screen. Load fills a DisplaySettings, link turns it
 * into a serial PrinterLink, and Show and Clear return bytes meant to be sent over that link.
 */
#include "CustomerDisplay.h"

#include "IniFile.h"
#include "MyFun.h"

#include <cmath>

namespace {

const QString kSection = QStringLiteral("CustomerDisplay");

QByteArray hexKey(const QString &key, const QByteArray &def)
{
    // The default goes in written the same way as Save writes it, hex pairs separated by spaces,
    // so a missing key yields the built-in command.
    const QByteArray v =
        QByteArray::fromHex(ReadIniString(kSection, key, QString::fromLatin1(def.toHex(' '))).toLatin1());
    // A blank value, or one with no hex digits, falls back to the built-in command, so a setting
    // can never leave a command empty.
    return v.isEmpty() ? def : v;
}

} // namespace

PrinterLink DisplaySettings::link() const
{
    PrinterLink l;
    l.kind = PrinterLink::Kind::Serial;
    l.serialPort = port;
    l.baud = baud;
    l.askStatus = false;
    return l;
}

DisplaySettings DisplaySettings::Load()
{
    DisplaySettings s;
    s.enabled = ReadIniInt(kSection, QStringLiteral("Enabled"), 0) == 1;
    s.port = ReadIniString(kSection, QStringLiteral("Port"), s.port);
    const int baud = ReadIniInt(kSection, QStringLiteral("Baud"), s.baud);
    // A baud outside PrinterLink::Bauds keeps the default of 2400.
    if (PrinterLink::Bauds().contains(baud))
        s.baud = baud;
    s.clear = hexKey(QStringLiteral("Clear"), s.clear);
    s.light = hexKey(QStringLiteral("Light"), s.light);
    s.number = hexKey(QStringLiteral("Number"), s.number);
    s.end = hexKey(QStringLiteral("End"), s.end);
    return s;
}

void DisplaySettings::Save() const
{
    WriteIniInt(kSection, QStringLiteral("Enabled"), enabled ? 1 : 0);
    WriteIniString(kSection, QStringLiteral("Port"), port);
    WriteIniInt(kSection, QStringLiteral("Baud"), baud);
    WriteIniString(kSection, QStringLiteral("Clear"), QString::fromLatin1(clear.toHex(' ')));
    WriteIniString(kSection, QStringLiteral("Light"), QString::fromLatin1(light.toHex(' ')));
    WriteIniString(kSection, QStringLiteral("Number"), QString::fromLatin1(number.toHex(' ')));
    WriteIniString(kSection, QStringLiteral("End"), QString::fromLatin1(end.toHex(' ')));
}

namespace CustomerDisplay {

QString Digits(double value)
{
    // The sign is dropped. Example: 1234567.891 formats as "1234567.89", which is nine digits once
    // the point is left out, so it is redone with no decimals, seven digits.
    QString s = MyFun::FormatFixed(2, std::fabs(value));
    if (s.size() - 1 > 8) { // eight digits: a larger amount loses its decimals
        s = MyFun::FormatFixed(0, std::fabs(value));
        // Nine or more whole digits cannot fit, so the display shows "99999999".
        if (s.size() > 8)
            s = QStringLiteral("99999999");
    }
    return s;
}

QByteArray Show(const DisplaySettings &s, Light light, double value)
{
    // The light's enum value goes out as one raw byte, 0 for Off to 4 for Change, between the
    // light command and the number command.
    return s.light + char(light) + s.number + Digits(value).toLatin1() + s.end;
}

QByteArray Clear(const DisplaySettings &s)
{
    return s.clear;
}

} // namespace CustomerDisplay
