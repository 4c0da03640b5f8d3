#pragma once
// "创建操作员": one operator after another; the dialog stays open until "取消".

#include "ModalBase.h"

class QLineEdit;
class QPushButton;

class TfrmOperatorAdd : public TfrmModalBase {
    Q_OBJECT
public:
    explicit TfrmOperatorAdd(QWidget *parent = nullptr);

    void btnYesClick();

    QLineEdit *edtNo, *edtName, *edtPwd, *edtPwd1;
    QPushButton *btnYes, *btnCancel;
};
