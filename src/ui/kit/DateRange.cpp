#include "DateRange.h"

#include "CheckedRun.h"
#include "MyFun.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>

static QDateEdit *dateBox(const QString &name, QWidget *parent)
{
    auto *e = new QDateEdit(parent);
    e->setObjectName(name);
    e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    e->setCalendarPopup(true);
    e->setDate(QDate::currentDate());
    return e;
}

DateRange::DateRange(QWidget *parent, const QString &startLabel, const QString &endLabel, const QString &between)
    : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_start = dateBox(QStringLiteral("edtSDT"), this);
    m_end = dateBox(QStringLiteral("edtEDT"), this);
    auto label = [&](const QString &text) {
        if (!text.isEmpty())
            layout->addWidget(new QLabel(text, this));
    };
    label(startLabel);
    layout->addWidget(m_start);
    label(between);
    label(endLabel);
    layout->addWidget(m_end);
    setFocusProxy(m_start);
    connect(m_start, &QDateEdit::dateChanged, this, &DateRange::changed);
    connect(m_end, &QDateEdit::dateChanged, this, &DateRange::changed);
}

void DateRange::setDates(const QDate &start, const QDate &end)
{
    m_start->setDate(start);
    m_end->setDate(end);
}

void DateRange::setToday()
{
    const QDate today = QDate::currentDate();
    setDates(today, today);
}

void DateRange::setMonthToDate()
{
    const QDate today = QDate::currentDate();
    setDates(QDate(today.year(), today.month(), 1), today);
}

QDate DateRange::startDate() const
{
    return m_start->date();
}

QDate DateRange::endDate() const
{
    return m_end->date();
}

QString DateRange::startText() const
{
    return MyFun::DayStartText(startDate());
}

QString DateRange::endText() const
{
    return MyFun::DayEndText(endDate());
}

bool DateRange::checkOrder()
{
    const CheckResult r = CheckDateRange(startDate(), endDate());
    if (r.ok())
        return true;
    ShowRefusal(window(), r);
    m_start->setFocus();
    return false;
}
