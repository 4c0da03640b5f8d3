#pragma once
// 小票设置 of the till: paper width, printer and printing after each sale, kept in jxct.ini.

#include "ModalBase.h"
#include "Receipt.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;

class TfrmLsSet : public TfrmModalBase {
    Q_OBJECT
public:
    explicit TfrmLsSet(QWidget *parent = nullptr);
    void accept() override; // stores the settings

    QRadioButton *rb58 = nullptr, *rb80 = nullptr;
    QComboBox *cbPrinter = nullptr;
    QCheckBox *chkAuto = nullptr;
    QPushButton *btnPreview = nullptr, *btnYes = nullptr, *btnCancel = nullptr;

private:
    ReceiptSettings chosen() const;
};
