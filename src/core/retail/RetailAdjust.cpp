// The line adjustments of the till: discount rate, quantity, amount off and new price, with
// the checks their dialogs run before they close.

#include "RetailSale.h"

#include "MyFun.h"

#include <cmath>

namespace {

double round2(double x)
{
    return MyFun::RoundMoney(2, x);
}

const QString kInput = QStringLiteral("edtInput");

// Quantities and prices beyond this are typing accidents; amounts beyond it lose cents.
constexpr double kMaxValue = 1e9;

bool unusable(double v)
{
    return std::isnan(v) || std::isinf(v) || std::fabs(v) > kMaxValue;
}

CheckResult refuse(const QString &message)
{
    return CheckResult::Refuse(message, MsgKind::Info, kInput);
}

CheckResult tooLarge()
{
    return refuse(QStringLiteral("数值超出范围"));
}

// A number as the shortest general format writes it (85.5, 100, 0.3).
QString general(double v)
{
    return QString::number(v, 'g', 15);
}

} // namespace

CheckResult RetailSale::CheckDiscountRate(double v)
{
    if (std::isnan(v) || v < 0 || v > 1)
        return refuse(QStringLiteral("折扣值必须在0-1之间"));
    return CheckResult::Done();
}

CheckResult RetailSale::CheckQuantity(double v)
{
    if (std::isnan(v) || v < 0)
        return refuse(QStringLiteral("数量值不能小于0"));
    if (unusable(v))
        return tooLarge();
    return CheckResult::Done();
}

CheckResult RetailSale::CheckNewPrice(double v)
{
    if (std::isnan(v) || v < 0)
        return refuse(QStringLiteral("价格不能小于0"));
    if (unusable(v))
        return tooLarge();
    return CheckResult::Done();
}

CheckResult RetailSale::CheckAmountOff(Mode mode, double x) const
{
    if (unusable(x))
        return tooLarge();
    // An amount off never raises a price.
    if (x < 0)
        return refuse(QStringLiteral("优惠金额不能小于0"));
    if (mode == Mode::Line) {
        const double je = m_current >= 0 ? m_lines[m_current].je : 0;
        if (x - je > 0.00001)
            return refuse(QStringLiteral("优惠金额不能大于单项金额(") + general(je) + QLatin1Char(')'));
    } else if (x - m_header.hjje > 0.00001) {
        return refuse(QStringLiteral("优惠金额不能大于合计金额(") + general(m_header.hjje) + QLatin1Char(')'));
    }
    return CheckResult::Done();
}

// Runs f on the current line (modes 1 and 3) or on every line (modes 2 and 4).
template <typename F>
void RetailSale::forLines(Mode mode, F f)
{
    if (mode == Mode::All || mode == Mode::AllTimes) {
        for (SaleLine &l : m_lines) {
            f(l);
            lineChanged(l);
        }
    } else if (m_current >= 0) {
        f(m_lines[m_current]);
        lineChanged(m_lines[m_current]);
    }
    RefreshTotals();
}

CheckResult RetailSale::ApplyDiscountRate(Mode mode, double v)
{
    if (m_lines.isEmpty())
        return CheckResult::Done();
    const CheckResult c = CheckDiscountRate(v);
    if (!c.ok())
        return c;
    const bool times = mode == Mode::LineTimes || mode == Mode::AllTimes;
    forLines(mode, [&](SaleLine &l) {
        l.zkd = times ? round2(l.zkd * v) : v;
        l.price = round2(l.price1 * l.zkd);
    });
    return CheckResult::Done();
}

CheckResult RetailSale::ApplyQuantity(Mode mode, double v)
{
    if (m_lines.isEmpty())
        return CheckResult::Done();
    const CheckResult c = CheckQuantity(v);
    if (!c.ok())
        return c;
    const bool times = mode == Mode::LineTimes || mode == Mode::AllTimes;
    // A return line given a positive quantity stays a return line: the type is not touched.
    for (const SaleLine &l : std::as_const(m_lines))
        if (times && std::fabs(round2(l.sl * v)) > kMaxValue)
            return tooLarge();
    forLines(mode, [&](SaleLine &l) { l.sl = times ? round2(l.sl * v) : v; });
    return CheckResult::Done();
}

CheckResult RetailSale::ApplyAmountOff(Mode mode, double x)
{
    if (m_lines.isEmpty())
        return CheckResult::Done();
    const CheckResult c = CheckAmountOff(mode, x);
    if (!c.ok())
        return c;
    if (mode == Mode::Line) {
        forLines(Mode::Line, [&](SaleLine &l) {
            if (l.sl != 0)
                l.price = round2((l.je - x) / l.sl);
            if (l.price1 != 0)
                l.zkd = round2(l.price / l.price1);
        });
        return CheckResult::Done();
    }
    // The amount off becomes one rate on the list prices, so the new total is near T − x.
    double listTotal = 0;
    for (const SaleLine &l : std::as_const(m_lines))
        listTotal += l.je1;
    const double rate = listTotal != 0 ? round2((m_header.hjje - x) / listTotal) : 0;
    forLines(Mode::All, [&](SaleLine &l) {
        l.zkd = rate;
        l.price = round2(l.price1 * l.zkd);
    });
    return CheckResult::Done();
}

CheckResult RetailSale::ApplyNewPrice(double v)
{
    if (m_lines.isEmpty())
        return CheckResult::Done();
    const CheckResult c = CheckNewPrice(v);
    if (!c.ok())
        return c;
    forLines(Mode::Line, [&](SaleLine &l) {
        l.price = v;
        if (std::fabs(l.price1) > 0.00001)
            l.zkd = round2(v / l.price1);
    });
    return CheckResult::Done();
}
