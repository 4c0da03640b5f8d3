/*
 * Builds small modal dialogs that each ask one number and offer one confirm button per mode, plus
 * a close button. Each subclass passes its captions and a check. A confirm button, or F1 to F4
 * when there are several, turns its index into RetailSale::Mode(index + 1) and runs the check. A
 * refused number keeps the dialog open with the number reselected, while an accepted one stores
 * the mode and accepts. The caller then reads mode() and value().
 */
#include "LineDialogs.h"

#include "CheckedRun.h"
#include "KeyPreview.h"
#include "NumberEdit.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmLineAdjust::TfrmLineAdjust(QWidget *parent, const QString &caption, const QString &label,
                               const QStringList &captions, Check check)
    : TfrmModalBase(parent), m_check(std::move(check))
{
    setWindowTitle(caption);
    auto *root = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(label, this));
    edtInput = new NumberEdit(4, this);
    edtInput->setObjectName(QStringLiteral("edtInput"));
    edtInput->setValue(0);
    QFont f = edtInput->font();
    f.setPixelSize(24);
    edtInput->setFont(f);
    row->addWidget(edtInput, 1);
    root->addLayout(row);

    auto *btns = new QHBoxLayout;
    for (int i = 0; i < captions.size(); ++i) {
        auto *b = new QPushButton(captions.at(i), this);
        // The names btn1, btn2 … follow the button's index plus one, and so the mode it confirms.
        b->setObjectName(QStringLiteral("btn%1").arg(i + 1));
        // Not auto-default, so a focused button does not take Enter for itself: the key preview
        // decides where Enter goes.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, i] { confirm(i); });
        btns->addWidget(b);
        buttons << b;
    }
    // The close button is btn5 whatever the number of confirm buttons, so with two of them there
    // is no btn3 or btn4.
    btn5 = new QPushButton(QStringLiteral("关闭ESC"), this);
    btn5->setObjectName(QStringLiteral("btn5"));
    btn5->setAutoDefault(false);
    connect(btn5, &QPushButton::clicked, this, &QDialog::reject);
    btns->addWidget(btn5);
    root->addLayout(btns);

    // Enter in the number box moves to the first confirm button; a second Enter presses it.
    keyPreview()->setEnterMovesOn(true, true);
    keyPreview()->setCancelButton(btn5);
    edtInput->setFocus();
    edtInput->selectAll();
}

double TfrmLineAdjust::value() const
{
    return edtInput->value();
}

bool TfrmLineAdjust::FormKeyDown(QKeyEvent *e)
{
    // F1 gives n = 0, the first button, and F4 gives 3. A dialog with a single button ignores the
    // function keys entirely.
    const int n = e->key() - Qt::Key_F1;
    if (buttons.size() > 1 && n >= 0 && n < buttons.size()) {
        confirm(n);
        return true;
    }
    return false;
}

void TfrmLineAdjust::confirm(int index)
{
    // Button index 1, such as 全部折扣F2, gives Mode(2).
    const auto mode = RetailSale::Mode(index + 1);
    // An emptied box is no value at all, never 0: the line would be given away.
    const CheckResult r = edtInput->isEmpty()
                              ? CheckResult::Refuse(windowTitle(), MsgKind::Info, QStringLiteral("edtInput"))
                              : m_check(mode, value());
    if (!r.ok()) {
        ShowCheck(this, r);
        // Focus returns to the box with its text selected, so the next keystrokes replace the
        // refused number.
        edtInput->setFocus();
        edtInput->selectAll();
        return;
    }
    // The mode is stored only on acceptance, so a dialog closed with ESC still reports the default
    // Line mode.
    m_mode = mode;
    accept();
}

TfrmNewZk::TfrmNewZk(QWidget *parent)
    : TfrmLineAdjust(parent, QStringLiteral("请输入折扣值"), QStringLiteral("折扣值"),
                     {QStringLiteral("单项折扣F1"), QStringLiteral("全部折扣F2"), QStringLiteral("单项折上折F3"),
                      QStringLiteral("全部折上折F4")},
                     [](RetailSale::Mode, double v) { return RetailSale::CheckDiscountRate(v); })
{
}

TfrmNewSl::TfrmNewSl(QWidget *parent)
    : TfrmLineAdjust(parent, QStringLiteral("请输入数量值"), QStringLiteral("数量值"),
                     {QStringLiteral("单项数量F1"), QStringLiteral("全部数量F2"), QStringLiteral("单项倍数F3"),
                      QStringLiteral("全部倍数F4")},
                     [](RetailSale::Mode, double v) { return RetailSale::CheckQuantity(v); })
{
}

TfrmNewDis::TfrmNewDis(const RetailSale &sale, QWidget *parent)
    : TfrmLineAdjust(parent, QStringLiteral("请输入优惠金额"), QStringLiteral("优惠金额"),
                     {QStringLiteral("单项优惠F1"), QStringLiteral("合计优惠F2")},
                     [&sale](RetailSale::Mode m, double v) { return sale.CheckAmountOff(m, v); })
{
}

TfrmNewPrice::TfrmNewPrice(QWidget *parent)
    : TfrmLineAdjust(parent, QStringLiteral("请输入新价格"), QStringLiteral("新价格"), {QStringLiteral("确定Enter")},
                     [](RetailSale::Mode, double v) { return RetailSale::CheckNewPrice(v); })
{
    // Enter confirms at once here: the one button is the default.
    keyPreview()->setEnterMovesOn(false);
    // Default and auto-default together make Enter in the number box press this button.
    buttons.first()->setDefault(true);
    buttons.first()->setAutoDefault(true);
}
