#include "Checkout.h"

#include "MyFun.h"
#include "Sql.h"

#include <cmath>

namespace {
double round2(double x)
{
    return MyFun::RoundMoney(2, x);
}

// Letters read as not-a-number; amounts beyond this are typing accidents and are not taken.
bool unusable(double v)
{
    return !std::isfinite(v) || std::fabs(v) > 1e9;
}
} // namespace

Checkout::Checkout(double due, int) : m_due(due) {}

Checkout::Checkout(double due) : m_due(due)
{
    SqlQuery q(QStringLiteral("select skname, jfflag from sktype where skno=:skno"));
    q.bind(QStringLiteral(":skno"), Cash).exec();
    if (q.next()) {
        m_cashName = q.toString(0);
        m_cashJfflag = q.toString(1);
    }
    RefreshPaid();
}

Checkout Checkout::Stored(double due, const QList<Payment> &rows, double received, double change)
{
    Checkout c(due, 0);
    c.m_rows = rows;
    c.m_received = received;
    c.m_change = change;
    return c;
}

QList<FuncButton> Checkout::LoadMethodButtons()
{
    QList<FuncButton> buttons;
    SqlQuery q(QStringLiteral("select skno, skname, hotkey, shift, jfflag, zlflag from sktype"
                              " where coalesce(stopflag,'')<>'T' and btnflag='T' order by xh, skno"));
    q.exec();
    while (q.next()) {
        const QString hotkey = q.toString(2);
        const QString shift = q.toString(3);
        FuncButton b;
        b.caption = q.toString(1);
        if (!hotkey.isEmpty())
            b.caption += QLatin1Char('(') + hotkey + shift + QLatin1Char(')');
        b.item = TFuncItemObject(q.toString(0), q.toString(1), MyFun::KeyNameToCode(hotkey),
                                 MyFun::ShiftNameToIndex(shift), q.toString(4), q.toString(5));
        buttons.append(b);
    }
    return buttons;
}

int Checkout::FindFuncByKey(const QList<FuncButton> &buttons, int key, int shiftIndex)
{
    if (key == 0)
        return -1;
    for (int i = 0; i < buttons.size(); ++i)
        if (buttons[i].item.key == key && buttons[i].item.shift == shiftIndex)
            return i;
    return -1;
}

void Checkout::setDue(double due)
{
    m_due = due;
    RefreshPaid();
}

void Checkout::RefreshPaid()
{
    double sum = 0;
    for (const Payment &p : std::as_const(m_rows))
        sum += p.skje;
    m_received = round2(sum);
    m_change = round2(m_received - m_due);
}

bool Checkout::PayCash(double v)
{
    if (unusable(v))
        return false;
    if (std::fabs(m_due) > 0.00001 && std::fabs(v) < 0.00001)
        return false; // nothing typed while something is due
    int cashRow = -1;
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].skno == Cash) {
            cashRow = i;
            break;
        }
    }
    // A second cash entry replaces the first; it does not add to it.
    const Payment cash{Cash, m_cashName, v, QString(), QString(), m_cashJfflag};
    if (cashRow >= 0) {
        m_rows[cashRow] = cash;
    } else {
        m_rows.append(cash);
        cashRow = static_cast<int>(m_rows.size()) - 1;
    }
    RefreshPaid();
    // The cash row records the cash kept: received and change keep what was handed over and back.
    if (m_change > 0.00001)
        m_rows[cashRow].skje = round2(m_rows[cashRow].skje - m_change);
    return covered();
}

bool Checkout::AddPayment(const QString &code, const QString &name, double amount, const QString &jfflag,
                          const QString &zlflag)
{
    if (unusable(amount))
        return false;
    if (std::fabs(m_due) > 0.00001 && std::fabs(amount) < 0.00001)
        return false;
    m_rows.append({code, name, amount, QString(), QString(), jfflag});
    RefreshPaid();
    if (m_change > 0.00001) {
        // The change is handed back out of this method's overpayment, so for points it counts
        // with this method: a payment that earns no points cannot take points away through its change.
        if (zlflag != QLatin1String("T"))
            m_rows.append({Cash, m_cashName, -m_change, QString(), QStringLiteral("找零"), jfflag});
        else
            m_change = 0; // the overpayment stays with the shop; received still counts it
    }
    return true;
}

bool Checkout::PayByMethod(const TFuncItemObject &method, double amount)
{
    if (!AddPayment(method.code, method.name, amount, method.jfflag, method.zlflag))
        return false;
    return covered();
}

namespace {
bool largeChange(double due, double tendered, double change)
{
    return change > 1000.005 || (due > 0.00001 && tendered > 100 * due + 0.00001);
}
} // namespace

bool Checkout::LargeChangeByCash(double cash) const
{
    if (unusable(cash))
        return false;
    double others = 0;
    bool replaced = false;
    for (const Payment &p : m_rows) {
        if (p.skno == Cash && !replaced) {
            replaced = true; // the first cash row is the one a new cash entry replaces
            continue;
        }
        others += p.skje;
    }
    return largeChange(m_due, cash, round2(others + cash - m_due));
}

bool Checkout::LargeChangeByMethod(double amount, const QString &zlflag) const
{
    if (unusable(amount) || zlflag == QLatin1String("T"))
        return false; // no change is given back by such a method
    return largeChange(m_due, amount, round2(m_received + amount - m_due));
}

bool Checkout::DeleteRow(int row)
{
    if (row < 0 || row >= m_rows.size())
        return false;
    m_rows.removeAt(row);
    RefreshPaid();
    return true;
}

double Checkout::pointsEligible() const
{
    double sum = 0;
    for (const Payment &p : m_rows)
        if (p.jfflag != QLatin1String("T"))
            sum += p.skje;
    return sum;
}

QString Checkout::summaryText() const
{
    return QStringLiteral("            应收：%1  实收：%2  找零：%3")
        .arg(MyFun::FormatFixed(2, m_due), MyFun::FormatFixed(2, m_received), MyFun::FormatFixed(2, m_change));
}
