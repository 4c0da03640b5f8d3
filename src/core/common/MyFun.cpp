/*
 * Shared helpers for converting text to numbers, money rounding and formatting, category code
 * rules, till key names, database date texts and program paths. Blank text converts to zero and
 * bad text throws ConversionError. RoundMoney underlies FormatFixed, TextToFloat underlies
 * VarToFloatDef, and CodeLevel underlies ParentCode and IsValidCode. The helpers keep no mutable
 * state.
 */
#include "MyFun.h"

#include <QCoreApplication>
#include <QDir>
#include <QtGlobal>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace MyFun {

// The message quotes the text, and text() returns it exactly as given, untrimmed.
ConversionError::ConversionError(const QString &text)
    : std::runtime_error(QStringLiteral("'%1' 不是有效的数值").arg(text).toStdString()), m_text(text)
{
}

int TextToInt(const QString &text)
{
    const QString t = text.trimmed();
    // Blank or whitespace-only text counts as 0 rather than an error; " 12 " gives 12.
    if (t.isEmpty())
        return 0;
    bool ok = false;
    const int v = t.toInt(&ok);
    if (!ok)
        throw ConversionError(text);
    return v;
}

double TextToFloat(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0.0;
    bool ok = false;
    const double v = t.toDouble(&ok);
    // A parse that gives infinity or NaN is refused like unreadable text.
    if (!ok || !std::isfinite(v))
        throw ConversionError(text);
    return v;
}

QString PadNumber(qint64 n, int width)
{
    QString s = QString::number(n);
    // Zeros go on the left up to width, so 7 with width 3 gives "007"; longer numbers such as
    // 12345 stay as they are.
    if (s.size() < width)
        s = QString(width - s.size(), QLatin1Char('0')) + s;
    return s;
}

double RoundMoney(int digits, double x)
{
    // Infinities, NaN and both zeros come back unchanged.
    if (!std::isfinite(x) || x == 0.0)
        return x;
    // Most amounts hold no more decimals than asked: x is then already the double nearest to
    // k / 10^digits (k below 10^13), which is what the text below would give back.
    static constexpr double scale[] = {1, 10, 100, 1000, 10000};
    // The fast path covers only 0 to 4 decimals, the size of the scale table. For example, 2.5 at
    // 2 decimals gives k = 250, and 250/100 == 2.5 is returned at once. The double nearest 2.675
    // times 100 is 267.4999…, which rounds to 267 and falls through.
    if (digits >= 0 && digits <= 4) {
        const double k = std::round(x * scale[digits]);
        if (std::fabs(k) < 1e13 && k / scale[digits] == x)
            return x;
    }
    // 15 significant digits: mantissa m (15 digits) times 10^(exp-14).
    char buf[64];
    // The magnitude is printed as one digit, a point and 14 more digits, which is 15 significant
    // digits. 2.675 becomes "2.67500000000000e+00", which drops the binary error.
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(x));
    qint64 m = 0;
    int i = 0;
    // This collects the 15 digits and skips the point, so m = 267500000000000 and exp = 0.
    for (; buf[i] && buf[i] != 'e'; ++i)
        if (buf[i] >= '0' && buf[i] <= '9')
            m = m * 10 + (buf[i] - '0');
    const int exp = std::atoi(buf + i + 1);
    // For 2.675 at 2 decimals, drop = 14 - 0 - 2 = 12 digits to cut.
    const int drop = 14 - exp - digits; // digits of m below the wanted decimal
    const bool neg = x < 0;
    // When drop <= 0, no digit lies below the wanted decimal, and the 15-digit text is read back
    // as it stands.
    if (drop <= 0) {
        // Already exact at that many decimals: the 15-digit value itself.
        const double v = std::strtod(buf, nullptr);
        return neg ? -v : v;
    }
    qint64 q = 0;
    // The divisor p is at most 10^15, which fits qint64. When drop > 15, q stays 0.
    if (drop <= 15) {
        qint64 p = 1;
        for (int k = 0; k < drop; ++k)
            p *= 10;
        q = m / p;
        // Because m is a magnitude, ties round away from zero. Here 500000000000·2 >= 10^12, so q
        // = 268. Likewise 0.006 at 2 decimals gives drop 15 and q = 1, which is 0.01.
        if ((m % p) * 2 >= p)
            ++q;
    } // more than 15 digits below: far under half a unit
    // Anything that rounds to nothing returns +0.0, even for a negative x.
    if (q == 0)
        return 0.0;
    // q units of 10^-digits, read back through text for the nearest double.
    std::snprintf(buf, sizeof buf, "%lldE-%d", static_cast<long long>(q), digits);
    const double v = std::strtod(buf, nullptr);
    return neg ? -v : v;
}

QString FormatFixed(int digits, double x)
{
    const double r = RoundMoney(digits, x);
    // A negative zero is replaced by 0.0 so that "-0.00" is never written.
    QString s = QString::number(r == 0.0 ? 0.0 : r, 'f', digits);
    return s;
}

double VarToFloatDef(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return 0.0;
    // Strings go through TextToFloat, so bad text throws instead of quietly giving 0.
    if (v.typeId() == QMetaType::QString) {
        const QString t = v.toString().trimmed();
        return t.isEmpty() ? 0.0 : TextToFloat(t);
    }
    return v.toDouble();
}

QString VarToStrDef(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return QString();
    return v.toString();
}

QString CodeRuleMask(const CodeRule &rule)
{
    QString s;
    // Each level adds a run of '*' and a space, capped at six levels; len {2,2,3} gives "** ** ***
    // ".
    for (int k = 0; k < rule.levels && k < 6; ++k)
        s += QString(rule.len[k], QLatin1Char('*')) + QLatin1Char(' ');
    return s;
}

int CodeLevel(const QString &code, const CodeRule &rule)
{
    int sum = 0;
    // Only the length is checked: the level is the 1-based count of levels whose running length
    // sum equals the code size. With {2,2,3}, "0102" is level 2, and a length of 3 gives 0.
    for (int k = 0; k < rule.levels && k < 6; ++k) {
        sum += rule.len[k];
        if (sum == code.size())
            return k + 1;
    }
    return 0;
}

QString ParentCode(const QString &code, const CodeRule &rule)
{
    if (code.isEmpty() || rule.levels < 1 || code.size() <= rule.len[0])
        return QString();
    const int k = CodeLevel(code, rule);
    // The last level's characters are cut, so "0102" becomes "01". A length matching no level has
    // no parent.
    if (k > 1)
        return code.left(code.size() - rule.len[k - 1]);
    return QString();
}

bool IsValidCode(const QString &code, const CodeRule &rule)
{
    return !code.isEmpty() && CodeLevel(code, rule) > 0;
}

int FindNodeByCode(const QStringList &codesInNodeOrder, const QString &code)
{
    for (int i = 0; i < codesInNodeOrder.size(); ++i)
        if (codesInNodeOrder.at(i) == code)
            return i;
    return -1;
}

int KeyNameToCode(const QString &name)
{
    if (name.size() >= 2 && name.size() <= 3 && name.at(0) == QLatin1Char('F')) {
        bool ok = false;
        const int n = name.mid(1).toInt(&ok);
        // toInt would also accept "F01" or "F+1", so those are refused here. Qt's F-key codes are
        // consecutive, so F12 is Key_F1 + 11.
        if (ok && n >= 1 && n <= 12 && name.at(1) != QLatin1Char('0') && name.at(1) != QLatin1Char('+'))
            return Qt::Key_F1 + (n - 1);
        // An F-name out of range gives 0 and is not tried against the other names.
        return 0;
    }
    if (name == QLatin1String("+"))
        return Qt::Key_Plus;
    if (name == QLatin1String("*"))
        return Qt::Key_Asterisk;
    if (name == QLatin1String("/"))
        return Qt::Key_Slash;
    if (name == QLatin1String("DEL"))
        return Qt::Key_Delete;
    if (name == QLatin1String("ESC"))
        return Qt::Key_Escape;
    if (name == QLatin1String("["))
        return Qt::Key_BracketLeft;
    if (name == QLatin1String("]"))
        return Qt::Key_BracketRight;
    return 0;
}

int ShiftNameToIndex(const QString &name)
{
    if (name == QLatin1String("Shift"))
        return 0;
    if (name == QLatin1String("Alt"))
        return 1;
    if (name == QLatin1String("Ctrl"))
        return 2;
    return 255;
}

bool IsTillKeyChar(QChar c)
{
    return c == QLatin1Char('*') || c == QLatin1Char('+') || c == QLatin1Char('/') || c == QLatin1Char('[') ||
           c == QLatin1Char(']');
}

// Writing and reading share this format so texts round-trip.
static const QString kDateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

QString DateTimeText(const QDateTime &dt)
{
    return dt.toString(kDateTimeFormat);
}

QString DateText(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
}

QString DayStartText(const QDate &d)
{
    // The start of a day is the same text as DateText.
    return DateText(d);
}

QString DayEndText(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59");
}

QDateTime TextToDateTime(const QString &text)
{
    QDateTime dt = QDateTime::fromString(text, kDateTimeFormat);
    if (!dt.isValid())
        dt = QDateTime(QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
    return dt;
}

QString ProgramDir()
{
    // JXC_HOME wins, and cleanPath strips any trailing separator. Without an application object,
    // the current folder is used.
    const QString home = qEnvironmentVariable("JXC_HOME");
    if (!home.isEmpty())
        return QDir::cleanPath(home);
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

QString DatabasePath()
{
    return ProgramDir() + QStringLiteral("/data/tesjxc.db");
}

} // namespace MyFun
