/*
 * Turns numbers and dates into list-cell text from a format string. The format is reduced to a
 * NumberShape: no format at all, the maximum and minimum decimals, and whether thousands are
 * grouped. Number then writes the digits, cuts optional trailing zeros, drops a minus sign on a
 * zero and inserts the commas. Cell sends numeric values to Number, date formats to QDateTime, and
 * anything else to plain text.
 */
#include "DisplayFormat.h"

#include "MyFun.h"

#include <QLocale>
#include <algorithm>
#include <charconv>
#include <cmath>

namespace DisplayFormat {

// The text after the first dot; "#,##0.0#" gives "0#", so MaxDecimals is 2 and MinDecimals is 1.
static QString decimalsPart(const QString &fmt)
{
    const int dot = fmt.indexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : fmt.mid(dot + 1);
}

int MaxDecimals(const QString &fmt)
{
    const QString d = decimalsPart(fmt);
    return int(d.count(QLatin1Char('0')) + d.count(QLatin1Char('#')));
}

int MinDecimals(const QString &fmt)
{
    return int(decimalsPart(fmt).count(QLatin1Char('0')));
}

bool IsDateFormat(const QString &fmt)
{
    // Any "yy" or "HH" makes the format a date format, so "yyyy-MM-dd" and "HH:mm" both qualify.
    return fmt.contains(QLatin1String("yy")) || fmt.contains(QLatin1String("HH"));
}

NumberShape Shape(const QString &fmt)
{
    NumberShape s;
    s.general = fmt.isEmpty();
    s.maxDecimals = MaxDecimals(fmt);
    s.minDecimals = MinDecimals(fmt);
    s.thousands = fmt.contains(QLatin1Char(','));
    return s;
}

QString Number(double v, const QString &fmt)
{
    return Number(v, Shape(fmt));
}

QString Number(double v, const NumberShape &shape)
{
    // Infinity and NaN skip the shaping and show as QString::number writes them.
    if (!std::isfinite(v))
        return QString::number(v);
    char digitsHere[64];
    char *buf = digitsHere;
    QByteArray slow; // the digits of a value beyond the fast way
    int n = 0;
    if (shape.general) {
        // A whole number of up to 15 digits is itself; anything else as 15 significant digits,
        // without binary noise (0.1+0.2 shows 0.3).
        if (std::fabs(v) < 1e15 && v == std::trunc(v)) {
            const auto r = std::to_chars(buf, buf + sizeof digitsHere, static_cast<long long>(v));
            return QString::fromLatin1(buf, r.ptr - buf);
        }
        const QString s = QString::number(v, 'g', 15);
        return s == QLatin1String("-0") ? QStringLiteral("0") : s;
    }
    const int maxDec = shape.maxDecimals;
    const int minDec = shape.minDecimals;
    // Values below 1e11 with at most four decimals are written by to_chars straight into the stack
    // buffer.
    if (std::fabs(v) < 1e11 && maxDec <= 4) {
        // Rounded to its decimals first, the value is never half-way at the next digit here:
        // the shortest exact text is the one QString::number gives.
        double r = MyFun::RoundMoney(maxDec, v);
        // Clears a negative zero, so -0.001 under "0.00" prints 0.00 and not -0.00.
        if (r == 0.0)
            r = 0.0;
        n = int(std::to_chars(buf, buf + sizeof digitsHere, r, std::chars_format::fixed, maxDec).ptr - buf);
    } else {
        slow = (std::fabs(v) < 1e15 ? MyFun::FormatFixed(maxDec, v) : QString::number(v, 'f', maxDec)).toLatin1();
        // buf now points into slow, which is declared outside this branch so that its digits live
        // until the return.
        buf = slow.data();
        n = int(slow.size());
    }
    // Trims optional zeros but keeps minDec; "0.0#" with 1234.50 has dot 4, stops at n 6, and
    // gives "1234.5".
    if (maxDec > minDec) {
        const int dot = int(std::find(buf, buf + n, '.') - buf);
        while (n > dot + 1 + minDec && buf[n - 1] == '0')
            --n;
        if (n == dot + 1)
            --n; // no decimals left: no point either
    }
    char *p = buf;
    // The slow path can still yield text such as "-0.00000"; it is cut only when every character
    // after the sign is a zero or a dot.
    if (n > 1 && buf[0] == '-' && buf[1] == '0' &&
        std::all_of(buf + 1, buf + n, [](char c) { return c == '0' || c == '.'; })) {
        ++p; // -0.00 is 0.00
        --n;
    }
    if (!shape.thousands)
        return QString::fromLatin1(p, n);
    // 1234567.5 as 1,234,567.5
    const bool neg = p[0] == '-';
    const char *digits = neg ? p + 1 : p;
    const int len = neg ? n - 1 : n;
    const int whole = int(std::find(digits, digits + len, '.') - digits);
    QString s;
    s.reserve(n + whole / 3 + 1);
    if (neg)
        s += QLatin1Char('-');
    // A comma goes before each digit whose count of remaining whole digits is a multiple of three:
    // with whole 4, "1234.5" becomes "1,234.5".
    for (int i = 0; i < whole; ++i) {
        if (i > 0 && (whole - i) % 3 == 0)
            s += QLatin1Char(',');
        s += QLatin1Char(digits[i]);
    }
    s += QLatin1String(digits + whole, len - whole);
    return s;
}

QString Cell(const QVariant &v, bool numeric, const QString &fmt)
{
    if (v.isNull() || !v.isValid())
        return QString();
    if (numeric)
        return Number(v.toDouble(), fmt);
    if (IsDateFormat(fmt)) {
        // A QDateTime is used as is and a QDate is placed at midnight; any other value is parsed
        // from its text, and text that will not parse is shown unchanged.
        QDateTime dt = v.typeId() == QMetaType::QDateTime ? v.toDateTime() : QDateTime();
        if (v.typeId() == QMetaType::QDate)
            dt = QDateTime(v.toDate(), QTime(0, 0));
        if (!dt.isValid()) {
            const QString t = v.toString();
            if (t.isEmpty())
                return t;
            dt = MyFun::TextToDateTime(t);
            if (!dt.isValid())
                return t;
        }
        return dt.toString(fmt);
    }
    return v.toString();
}

} // namespace DisplayFormat
