#pragma once
// The date range of a query: two date boxes shown "yyyy-MM-dd" (edtSDT, edtEDT). The start
// counts from 00:00:00 of its day and the end up to 23:59:59 of its day, whatever date is
// chosen; startText()/endText() give them as the database stores dates, for :sdt and :edt.
//
//   auto *range = new DateRange(this, "开始日期", "终止日期", QString()); range->setMonthToDate();
//   q.bind(":sdt", range->startText()).bind(":edt", range->endText());

#include <QDate>
#include <QDateEdit>
#include <QWidget>

class QLabel;

// A date box that takes typing where the clerk put it: a click selects the part under the
// mouse (year, month or day), so digits typed replace that part; digits typed over the whole
// text start again at the year ("2026-01-01" or "20260101"); a pasted date ("2026-01-01",
// "2026/1/1", "20260101") is taken whole.
class DateBox : public QDateEdit {
    Q_OBJECT
public:
    explicit DateBox(QWidget *parent = nullptr);

    // The date in a text as clerks write it; invalid when it holds none.
    static QDate parse(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void selectPartAtCursor();

    bool m_releasing = false; // the text box is handling a mouse release we passed on
    bool m_advanced = false;  // the last digit filled its part and moved on to the next
};

class DateRange : public QWidget {
    Q_OBJECT
public:
    // Labels before the start box, between the two ("至") and before the end box; an empty
    // label is left out.
    explicit DateRange(QWidget *parent = nullptr, const QString &startLabel = QString(),
                       const QString &endLabel = QString(), const QString &between = QStringLiteral("至"));

    QDateEdit *startEdit() const { return m_start; }
    QDateEdit *endEdit() const { return m_end; }

    void setDates(const QDate &start, const QDate &end);
    void setToday();       // both today
    void setMonthToDate(); // first day of this month to today
    QDate startDate() const;
    QDate endDate() const;
    QString startText() const; // "yyyy-MM-dd 00:00:00"
    QString endText() const;   // "yyyy-MM-dd 23:59:59"

    // False, with "开始日期不能大于终止日期" shown and the start box focused, when the range
    // starts after it ends; a query asks this before it runs.
    bool checkOrder();

signals:
    void changed();

private:
    QDateEdit *m_start;
    QDateEdit *m_end;
};
