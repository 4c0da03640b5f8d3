/*
 * A right-aligned line edit for numbers. NumberValidator limits typing to an optional minus, at
 * most 15 whole digits and the set number of decimals. variant() reads the text as null or a
 * double, and setValue refuses numbers the box cannot show. Changing the decimals or sign rule
 * rebuilds the validator.
 */
#include "NumberEdit.h"

#include "DisplayFormat.h"

#include <QValidator>
#include <cmath>

namespace {
class NumberValidator : public QValidator {
public:
    NumberValidator(int decimals, bool negative, QObject *parent)
        : QValidator(parent), m_decimals(decimals), m_negative(negative)
    {
    }
    State validate(QString &input, int &) const override
    {
        // An empty box is valid; it reads as no value.
        if (input.isEmpty())
            return Acceptable;
        int i = 0;
        if (input.at(0) == QLatin1Char('-')) {
            if (!m_negative)
                return Invalid;
            i = 1;
        }
        int whole = 0, frac = 0;
        bool point = false;
        for (; i < input.size(); ++i) {
            const QChar c = input.at(i);
            if (c == QLatin1Char('.')) {
                if (point || m_decimals == 0)
                    return Invalid;
                point = true;
            } else if (c.isDigit() && c.unicode() < 128) {
                // With decimals 2, "12.34" passes and "12.345" is refused at the third decimal; a
                // sixteenth whole digit is refused too.
                if (point ? ++frac > m_decimals : ++whole > 15)
                    return Invalid;
            } else {
                return Invalid;
            }
        }
        // A lone "-", "." or "-." has no digit, so it may still be completed but reads as no
        // number.
        return whole + frac == 0 ? Intermediate : Acceptable;
    }

private:
    int m_decimals;
    bool m_negative;
};
} // namespace

NumberEdit::NumberEdit(int decimals, QWidget *parent) : QLineEdit(parent), m_decimals(decimals)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    updateValidator();
}

void NumberEdit::setDecimals(int decimals)
{
    m_decimals = qMax(0, decimals);
    updateValidator();
}

void NumberEdit::setAllowNegative(bool on)
{
    m_negative = on;
    updateValidator();
}

void NumberEdit::updateValidator()
{
    // The old validator, parented to this box, is deleted so replacements do not pile up.
    delete validator();
    setValidator(new NumberValidator(m_decimals, m_negative, this));
}

bool NumberEdit::isEmpty() const
{
    // Text that does not parse, such as "-", also counts as empty.
    return variant().isNull();
}

double NumberEdit::value() const
{
    const QVariant v = variant();
    return v.isNull() ? 0.0 : v.toDouble();
}

QVariant NumberEdit::variant() const
{
    bool ok = false;
    const double v = text().toDouble(&ok);
    return ok ? QVariant(v) : QVariant();
}

bool NumberEdit::setValue(double v)
{
    // Refuses infinity, NaN, numbers at or beyond kLimit and negatives when they are not allowed;
    // the text is left unchanged and false returned.
    if (!std::isfinite(v) || std::fabs(v) >= kLimit || (v < 0 && !m_negative))
        return false;
    // The pattern is "0." plus one '#' per decimal, e.g. "0.##" for 2 decimals.
    setText(DisplayFormat::Number(v, QStringLiteral("0.") + QString(m_decimals, QLatin1Char('#'))));
    return true;
}

bool NumberEdit::setVariant(const QVariant &v)
{
    // A null or invalid variant clears the box and still counts as shown.
    if (v.isNull() || !v.isValid()) {
        clear();
        return true;
    }
    bool ok = false;
    const double d = v.toDouble(&ok);
    // A value that cannot be read as a number returns false and leaves the box unchanged.
    return ok && setValue(d);
}

void NumberEdit::focusOutEvent(QFocusEvent *event)
{
    // A lone "-" or "." means nothing: leave the box empty.
    if (!text().isEmpty() && variant().isNull())
        clear();
    QLineEdit::focusOutEvent(event);
}
