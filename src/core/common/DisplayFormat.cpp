#include "DisplayFormat.h"

#include "MyFun.h"

#include <QLocale>
#include <cmath>

namespace DisplayFormat {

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
    return fmt.contains(QLatin1String("yy")) || fmt.contains(QLatin1String("HH"));
}

static QString groupThousands(const QString &fixed)
{
    const bool neg = fixed.startsWith(QLatin1Char('-'));
    QString digits = neg ? fixed.mid(1) : fixed;
    const int dot = digits.indexOf(QLatin1Char('.'));
    QString whole = dot < 0 ? digits : digits.left(dot);
    const QString rest = dot < 0 ? QString() : digits.mid(dot);
    for (int i = int(whole.size()) - 3; i > 0; i -= 3)
        whole.insert(i, QLatin1Char(','));
    return (neg ? QStringLiteral("-") : QString()) + whole + rest;
}

QString Number(double v, const QString &fmt)
{
    if (!std::isfinite(v))
        return QString::number(v);
    if (fmt.isEmpty()) {
        // General form: what the number is, without binary noise (0.1+0.2 shows 0.3).
        const QString s = QString::number(v, 'g', 15);
        return s == QLatin1String("-0") ? QStringLiteral("0") : s;
    }
    const int maxDec = MaxDecimals(fmt);
    const int minDec = MinDecimals(fmt);
    QString s = std::fabs(v) < 1e15 ? MyFun::FormatFixed(maxDec, v) : QString::number(v, 'f', maxDec);
    if (maxDec > minDec) {
        int cut = int(s.size());
        const int dot = int(s.indexOf(QLatin1Char('.')));
        while (cut > dot + 1 + minDec && s.at(cut - 1) == QLatin1Char('0'))
            --cut;
        if (cut == dot + 1)
            --cut; // no decimals left: no point either
        s.truncate(cut);
    }
    if (s == QLatin1String("-0") || (s.startsWith(QLatin1String("-0")) && s.toDouble() == 0.0))
        s.remove(0, 1);
    if (fmt.contains(QLatin1Char(',')))
        s = groupThousands(s);
    return s;
}

QString Cell(const QVariant &v, bool numeric, const QString &fmt)
{
    if (v.isNull() || !v.isValid())
        return QString();
    if (numeric)
        return Number(v.toDouble(), fmt);
    if (IsDateFormat(fmt)) {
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
