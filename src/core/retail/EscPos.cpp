#include "EscPos.h"

#include <QStringEncoder>

namespace {

// One character (a surrogate pair whole) in the printer's bytes: 1 for ASCII, 2 for GBK;
// empty when the printer has no glyph for it.
QByteArray glyph(const QString &c)
{
    if (c.size() == 1) {
        const char16_t u = c.at(0).unicode();
        if (u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0))
            return QByteArray(1, ' ');
        if (u < 0x80)
            return QByteArray(1, char(u));
        if (u == 0xA5) // "¥" is four bytes in GB18030; the printers' font has "￥"
            return QByteArray("\xA3\xA4", 2);
        if (u >= 0xE000 && u <= 0xF8FF) // private use: GB18030's user area, no glyph on a printer
            return QByteArray();
    }
    QStringEncoder enc("GB18030");
    const QByteArray b = enc.encode(c);
    // Two bytes, a lead byte 0x81–0xFE and a trail byte that is not a digit (four-byte forms).
    if (enc.hasError() || b.size() != 2 || uchar(b.at(0)) < 0x81 || uchar(b.at(1)) < 0x40)
        return QByteArray();
    return b;
}

template <typename F>
void eachCharacter(const QString &s, F f)
{
    for (qsizetype i = 0; i < s.size(); ++i) {
        const qsizetype n = s.at(i).isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate() ? 2 : 1;
        f(s.mid(i, n));
        i += n - 1;
    }
}

} // namespace

QByteArray EscPos::Encode(const QString &s)
{
    QByteArray out;
    eachCharacter(s, [&](const QString &c) {
        const QByteArray g = glyph(c);
        out += g.isEmpty() ? QByteArray(1, '?') : g;
    });
    return out;
}

QString EscPos::Printable(const QString &s)
{
    QString out;
    eachCharacter(s, [&](const QString &c) {
        const QByteArray g = glyph(c);
        if (g.isEmpty())
            out += QLatin1Char('?');
        else if (g.size() == 1)
            out += QLatin1Char(g.at(0));
        else if (c == QStringLiteral("¥"))
            out += QStringLiteral("￥");
        else
            out += c;
    });
    return out;
}

int EscPos::Width(const QString &s)
{
    return int(Encode(s).size());
}

EscPos &EscPos::init()
{
    m_bytes += QByteArray("\x1B\x40", 2);
    return *this;
}

EscPos &EscPos::chinese(bool on)
{
    m_bytes += on ? QByteArray("\x1C\x26", 2) : QByteArray("\x1C\x2E", 2);
    return *this;
}

EscPos &EscPos::bold(bool on)
{
    m_bytes += QByteArray("\x1B\x45", 2) + char(on ? 1 : 0);
    return *this;
}

EscPos &EscPos::doubleHeight(bool on)
{
    m_bytes += QByteArray("\x1D\x21", 2) + char(on ? 0x01 : 0x00);
    return *this;
}

EscPos &EscPos::align(Align a)
{
    m_bytes += QByteArray("\x1B\x61", 2) + char(a);
    return *this;
}

EscPos &EscPos::text(const QString &s)
{
    m_bytes += Encode(s);
    return *this;
}

EscPos &EscPos::line(const QString &s)
{
    m_bytes += Encode(s) + '\n';
    return *this;
}

EscPos &EscPos::feed(int lines)
{
    m_bytes += QByteArray("\x1B\x64", 2) + char(qBound(0, lines, 255));
    return *this;
}

EscPos &EscPos::cut()
{
    m_bytes += QByteArray("\x1D\x56\x42\x00", 4);
    return *this;
}

EscPos &EscPos::drawerPulse()
{
    m_bytes += QByteArray("\x1B\x70\x00\x19\xFA", 5);
    return *this;
}
