/*
 * DateBox is a QDateEdit that accepts pasted dates in several spellings and selects the date part
 * under a click. Over a selection spanning several parts, a typed digit starts a whole date from
 * its year, and a separator typed right after a part fills is swallowed. DateRange places two
 * DateBoxes, named edtSDT and edtEDT, with optional labels. It relays a change to either date as
 * changed(), and it gives the dates as day-start and day-end texts and checks their order.
 */
#include "DateRange.h"

#include "CheckedRun.h"
#include "MyFun.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDateEdit>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRegularExpression>

DateBox::DateBox(QWidget *parent) : QDateEdit(parent)
{
    lineEdit()->installEventFilter(this);
}

// Accepts year, month and day with -, /, . or 年/月/日 between them and optional spaces, or eight
// packed digits as yyyyMMdd. Anything else, or an impossible day such as month 13, gives an
// invalid QDate.
QDate DateBox::parse(const QString &text)
{
    static const QRegularExpression dashed(
        QStringLiteral("^\\s*(\\d{4})\\s*[-/.年]\\s*(\\d{1,2})\\s*[-/.月]\\s*(\\d{1,2})\\s*日?\\s*$"));
    static const QRegularExpression packed(QStringLiteral("^\\s*(\\d{4})(\\d{2})(\\d{2})\\s*$"));
    QRegularExpressionMatch m = dashed.match(text);
    if (!m.hasMatch())
        m = packed.match(text);
    if (!m.hasMatch())
        return QDate();
    return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
}

// The part of the display format under the cursor; the format's parts are as wide as the text
// they show ("yyyy-MM-dd").
void DateBox::selectPartAtCursor()
{
    const QString fmt = displayFormat();
    int pos = lineEdit()->cursorPosition();
    // The part lengths must match the shown text, which holds for "yyyy-MM-dd". Example: a cursor
    // at 4 (on the '-') or at 10 (after the end) steps back to 'y' or 'd', selecting the year or
    // the day.
    if (pos >= fmt.size() || (pos > 0 && !QString(QStringLiteral("yMd")).contains(fmt.at(pos))))
        --pos; // just after a part: that part
    if (pos < 0 || pos >= fmt.size())
        return;
    switch (fmt.at(pos).unicode()) {
    case 'y':
        setSelectedSection(YearSection);
        break;
    case 'M':
        setSelectedSection(MonthSection);
        break;
    case 'd':
        setSelectedSection(DaySection);
        break;
    default:
        break;
    }
}

bool DateBox::eventFilter(QObject *watched, QEvent *e)
{
    // A click in the text: the text box places the cursor, then the part there is selected
    // (not after a drag that chose some text).
    if (watched == lineEdit() && e->type() == QEvent::MouseButtonRelease && !m_releasing &&
        static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton) {
        m_releasing = true;
        QCoreApplication::sendEvent(lineEdit(), e);
        m_releasing = false;
        if (!lineEdit()->hasSelectedText())
            selectPartAtCursor();
        // A click places the cursor anew, so no earlier automatic advance is pending any more.
        m_advanced = false;
        return true;
    }
    return QDateEdit::eventFilter(watched, e);
}

void DateBox::keyPressEvent(QKeyEvent *e)
{
    // A paste that does not parse is still consumed, so the date stays as it was.
    if (e->matches(QKeySequence::Paste)) {
        const QDate d = parse(QGuiApplication::clipboard()->text());
        if (d.isValid())
            setDate(d);
        e->accept();
        return;
    }
    const QString typed = e->text();
    const QString chosen = lineEdit()->selectedText();
    // Digits over more than one part: a whole date typed from its year.
    const bool digit = typed.size() == 1 && typed.at(0).isDigit();
    // A selection longer than two characters with a non-digit in it spans more than one part.
    // Typing then restarts from the year, so a whole date can be keyed in.
    if (digit && chosen.size() > 2 && chosen.contains(QRegularExpression(QStringLiteral("\\D"))))
        setSelectedSection(YearSection);
    // A separator typed after a part that filled and moved on already: the box is where the
    // clerk meant it to be.
    if (m_advanced && typed.size() == 1 && QStringLiteral("-/.").contains(typed)) {
        m_advanced = false;
        e->accept();
        return;
    }
    const Section before = currentSection();
    QDateEdit::keyPressEvent(e);
    // Set only when a digit moved the box to another part.
    m_advanced = digit && currentSection() != before;
}

// Every box starts on today's date, in the "yyyy-MM-dd" format that selectPartAtCursor depends on.
static QDateEdit *dateBox(const QString &name, QWidget *parent)
{
    auto *e = new DateBox(parent);
    e->setObjectName(name);
    e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    e->setCalendarPopup(true);
    e->setDate(QDate::currentDate());
    return e;
}

// Widgets are laid out in the order startLabel, start, between, endLabel, end; empty labels are
// left out. Focus given to the range goes to the start box.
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
    // From the first day of the current month to today.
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

// When the check fails, the refusal is shown over the window and focus goes to the start date.
bool DateRange::checkOrder()
{
    const CheckResult r = CheckDateRange(startDate(), endDate());
    if (r.ok())
        return true;
    ShowRefusal(window(), r);
    m_start->setFocus();
    return false;
}
