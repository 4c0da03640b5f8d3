#pragma once
// A box for amounts, prices, quantities and rates: digits, one decimal point (up to
// `decimals` places) and a leading minus. Other keys are refused silently and the focus
// stays. An empty box reads as a null value (value() 0). Up to 15 digits before the point;
// larger numbers are refused (setValue returns false), so every shown value is exact.
//
//   auto *edtCash = new NumberEdit(2, this);
//   double cash = edtCash->value();   // 0 when empty; edtCash->variant() is null then

#include <QLineEdit>
#include <QVariant>

class NumberEdit : public QLineEdit {
    Q_OBJECT
public:
    static constexpr double kLimit = 1e15; // values must stay below this in size

    explicit NumberEdit(int decimals = 2, QWidget *parent = nullptr);
    explicit NumberEdit(QWidget *parent) : NumberEdit(2, parent) {}

    void setDecimals(int decimals);
    int decimals() const { return m_decimals; }
    void setAllowNegative(bool on);
    bool allowNegative() const { return m_negative; }

    bool isEmpty() const;
    double value() const;               // 0 when empty
    QVariant variant() const;           // null when empty, else a double
    bool setValue(double v);            // false (box unchanged) when the value is out of range
    bool setVariant(const QVariant &v); // null empties the box

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    void updateValidator();
    int m_decimals = 2;
    bool m_negative = true;
};
