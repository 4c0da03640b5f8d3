#pragma once
// The customer display (顾客显示屏) on a serial port: the common 8-digit LED displays with four
// indicator lights (单价, 总计, 收款, 找零). Models differ, so the command bytes are settings;
// the defaults are the common set: ESC @ clears, ESC s n lights, ESC Q A digits CR shows a number.

#include "PrinterLink.h"

#include <QByteArray>

struct DisplaySettings {
    bool enabled = false;
    QString port = QStringLiteral("/dev/ttyS1");
    int baud = 2400;
    QByteArray clear = QByteArray("\x1B\x40", 2);
    QByteArray light = QByteArray("\x1B\x73", 2);
    QByteArray number = QByteArray("\x1B\x51\x41", 3);
    QByteArray end = QByteArray("\x0D", 1);

    PrinterLink link() const;      // the serial port, written without a status request
    static DisplaySettings Load(); // section CustomerDisplay of jxct.ini; commands as hex
    void Save() const;
};

namespace CustomerDisplay {

enum class Light { Off = 0, Price = 1, Total = 2, Received = 3, Change = 4 };

// The light and the number (its size, to 2 decimals; 8 digits at most, decimals dropped first).
QByteArray Show(const DisplaySettings &s, Light light, double value);
QByteArray Clear(const DisplaySettings &s);
// The digits the display shows for `value`.
QString Digits(double value);

} // namespace CustomerDisplay
