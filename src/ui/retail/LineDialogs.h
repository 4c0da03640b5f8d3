#pragma once
// The four small dialogs of the till that change its lines: discount rate (折扣), quantity
// (数量), amount off (优惠金额) and new price (改价). Each asks one number and, where it has
// several confirm buttons, whether it applies to the current line or to every line. The
// number is checked before the dialog closes; the till applies it.

#include "ModalBase.h"
#include "RetailSale.h"

#include <functional>

class NumberEdit;
class QPushButton;

class TfrmLineAdjust : public TfrmModalBase {
    Q_OBJECT
public:
    RetailSale::Mode mode() const { return m_mode; }
    double value() const; // an empty box counts as 0

    NumberEdit *edtInput = nullptr;
    QList<QPushButton *> buttons; // btn1 … in mode order
    QPushButton *btn5 = nullptr;  // 关闭ESC

protected:
    using Check = std::function<CheckResult(RetailSale::Mode, double)>;
    TfrmLineAdjust(QWidget *parent, const QString &caption, const QString &label, const QStringList &captions,
                   Check check);
    bool FormKeyDown(QKeyEvent *e) override;

private:
    void confirm(int index);
    Check m_check;
    RetailSale::Mode m_mode = RetailSale::Mode::Line;
};

class TfrmNewZk : public TfrmLineAdjust {
    Q_OBJECT
public:
    explicit TfrmNewZk(QWidget *parent = nullptr);
};

class TfrmNewSl : public TfrmLineAdjust {
    Q_OBJECT
public:
    explicit TfrmNewSl(QWidget *parent = nullptr);
};

// Checks the amount against the current line's amount and the sale's total.
class TfrmNewDis : public TfrmLineAdjust {
    Q_OBJECT
public:
    explicit TfrmNewDis(const RetailSale &sale, QWidget *parent = nullptr);
};

class TfrmNewPrice : public TfrmLineAdjust {
    Q_OBJECT
public:
    explicit TfrmNewPrice(QWidget *parent = nullptr);
};
