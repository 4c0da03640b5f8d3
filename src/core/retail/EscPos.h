#pragma once
// Bytes for an ESC/POS receipt printer of the kind sold in China: Chinese mode with text in
// GB18030 restricted to its two-byte (GBK) part, which every such printer's font has. A
// character outside it prints as "?", one column, so a line never loses its columns and the
// bytes that follow are never read as half a character; "¥" prints as "￥".

#include <QByteArray>
#include <QString>

class EscPos {
public:
    enum class Align { Left = 0, Centre = 1, Right = 2 };

    EscPos &init();                 // ESC @
    EscPos &chinese(bool on);       // FS & / FS .
    EscPos &bold(bool on);          // ESC E n
    EscPos &doubleHeight(bool on);  // GS ! 0x01 / 0x00: all characters, same columns
    EscPos &align(Align a);         // ESC a n
    EscPos &text(const QString &s); // encoded as the printer prints it
    EscPos &line(const QString &s); // text and LF
    EscPos &feed(int lines);        // ESC d n
    EscPos &cut();                  // GS V 66 0: feed to the cutter, partial cut
    // The drawer's pulse on pin 2: 50 ms on, 500 ms off (ESC p 0 25 250), well within what
    // drawer solenoids and printers allow (on at most a fifth of the time).
    EscPos &drawerPulse();

    const QByteArray &bytes() const { return m_bytes; }

    // The text as the printer will print it: controls as blanks, "¥" as "￥", every character
    // outside GBK as "?".
    static QString Printable(const QString &s);
    // Its bytes in the printer's Chinese mode.
    static QByteArray Encode(const QString &s);
    // Columns on the paper: one per byte (ASCII half width, Chinese full width).
    static int Width(const QString &s);

private:
    QByteArray m_bytes;
};
