#pragma once
// Checkout of one sale: the payments taken so far, what was received and the change. The
// dialog collects the cash and the method buttons; this class does the arithmetic and says
// when the payments cover the amount due. It writes nothing: the sale's save stores the rows.

#include "FuncItem.h"

#include <QList>
#include <QString>

struct Payment {
    QString skno; // "CASH" for cash and for the change row
    QString skname;
    double skje = 0; // negative for the change row
    QString skcode;
    QString mm;     // "找零" on the change row
    QString jfflag; // "T": earns no points
};

// One button of the till's function column or of checkout's method column.
struct FuncButton {
    QString caption; // at checkout: name, and "(" + key + modifier + ")" when the method has a key
    TFuncItemObject item;
    QString keyName; // the key as the cashier reads it on the button ("F4", "+"); empty: none
};

class Checkout {
public:
    static inline const QString Cash = QStringLiteral("CASH");

    // `due`: the sale's total. Reads the cash method's name and points flag.
    explicit Checkout(double due = 0);

    // A checkout as a stored sale closed it: its payment rows, what was received and the change
    // (a sale kept in the till's file, handed over to the server). Reads nothing.
    static Checkout Stored(double due, const QList<Payment> &rows, double received, double change);

    // The methods offered at checkout (not stopped, with a button), in display order. A method
    // whose stop flag is empty is offered.
    static QList<FuncButton> LoadMethodButtons();
    // The first button bound to `key` with exactly the modifier `shiftIndex` (MyFun::ShiftNameToIndex:
    // 0 Shift, 1 Alt, 2 Ctrl, 255 none or several); -1 when none.
    static int FindFuncByKey(const QList<FuncButton> &buttons, int key, int shiftIndex);

    double due() const { return m_due; }
    double received() const { return m_received; }
    double change() const { return m_change; }
    const QList<Payment> &rows() const { return m_rows; }
    QString cashName() const { return m_cashName; }
    // What the cash box starts with: what is still due.
    double cashDefault() const { return m_due - m_received; }
    // A member chosen during checkout re-priced the sale: the amount due follows its new total.
    void setDue(double due);

    // Enter / "结账(Enter)" with the cash box's value. True when the payments now cover what
    // is due (the dialog closes with OK). Not a number or beyond 1e9: nothing is taken.
    bool PayCash(double v);
    // A payment of `amount` by a method; false (nothing added) for 0 while something is due.
    bool AddPayment(const QString &code, const QString &name, double amount, const QString &jfflag,
                    const QString &zlflag);
    // A method button's payment after its amount dialog: added, then the closing test. True when
    // the dialog closes with OK.
    bool PayByMethod(const TFuncItemObject &method, double amount);
    bool DeleteRow(int row); // false when there is no such row
    // A change above 1,000.00, or a tender above 100 times what is due, is more often a typo than
    // a note the customer handed over: the cashier confirms it first ("找零金额较大，是否确认？").
    // `cash`: the cash box's value (it replaces an earlier cash row); `amount`: a method's payment.
    bool LargeChangeByCash(double cash) const;
    bool LargeChangeByMethod(double amount, const QString &zlflag) const;
    void RefreshPaid();
    bool covered() const { return m_due - m_received <= 0.00001; }
    // The amount that may earn points: every row whose method's jfflag is not "T".
    double pointsEligible() const;
    // "            应收：…  实收：…  找零：…" shown after the save.
    QString summaryText() const;

private:
    Checkout(double due, int); // nothing read
    double m_due = 0;
    double m_received = 0;
    double m_change = 0;
    QList<Payment> m_rows;
    QString m_cashName;
    QString m_cashJfflag;
};
