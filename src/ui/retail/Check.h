#pragma once
// Checkout of the till (结账窗口): the cash box, the payment-method buttons, the payments
// taken and what is received and given back. It closes with OK as soon as the payments cover
// the amount due; the till then saves the sale with checkout(). The arithmetic is Checkout's.

#include "Checkout.h"
#include "ModalBase.h"

#include <functional>

class ButtonColumn;
class DataGrid;
class NumberEdit;
class QLabel;
class QPushButton;
class RecordTable;

class TfrmCheck : public TfrmModalBase {
    Q_OBJECT
public:
    // Reads the payment methods: raises DbError when the database fails (create it in CoreCall).
    explicit TfrmCheck(double due, QWidget *parent = nullptr);

    const Checkout &checkout() const { return m_co; }
    // "*" and 刷会员(*): the till chooses a member and gives back its new total.
    void setChooseMember(std::function<double()> f) { m_chooseMember = std::move(f); }
    // "打印预览(/)" and "/": the till shows the receipt of the sale with the payments so far.
    void setPreview(std::function<void(const Checkout &)> f);

    void PayCash();
    void PayByMethod(const TFuncItemObject &method);
    void DeleteRow();

    QLabel *lblYs = nullptr, *lblSk = nullptr, *lblZl = nullptr;
    NumberEdit *edtCash = nullptr;
    QPushButton *btnCheck = nullptr;
    DataGrid *grid = nullptr;
    ButtonColumn *menu = nullptr;
    QPushButton *btnDel = nullptr, *btnVip = nullptr, *btnPreview = nullptr, *btnEsc = nullptr;

protected:
    bool FormKeyDown(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    void focusCash();
    void chooseMember();
    void preview();

    Checkout m_co;
    RecordTable *m_rows;
    std::function<double()> m_chooseMember;
    std::function<void(const Checkout &)> m_preview;
};

// The amount of one payment by a method other than cash (请输入金额).
class TfrmNewJe : public TfrmModalBase {
    Q_OBJECT
public:
    explicit TfrmNewJe(double outstanding, QWidget *parent = nullptr);
    double value() const; // an empty box counts as 0

    NumberEdit *edtInput = nullptr;
    QLabel *lblYsje = nullptr;
    QPushButton *btn1 = nullptr, *btn5 = nullptr;
};
