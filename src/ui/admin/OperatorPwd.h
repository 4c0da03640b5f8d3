#pragma once
// "修改密码": the logged-in operator changes his own password (used from the next log-in).

#include "ModalBase.h"

class QLineEdit;
class QPushButton;

class TfrmOperatorPwd : public TfrmModalBase {
    Q_OBJECT
public:
    explicit TfrmOperatorPwd(QWidget *parent = nullptr);

    void btnYesClick();
    void btnCancelClick();

    QLineEdit *edtName, *edtOldPwd, *edtPwd, *edtPwd1;
    QPushButton *btnYes, *btnCancel;
};
