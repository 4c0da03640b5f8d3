#pragma once
// "数据初始化": empties the business data; the documents always, the rest as ticked.

#include "ModalBase.h"

class QCheckBox;
class QPushButton;

class TfrmInit : public TfrmModalBase {
    Q_OBJECT
public:
    explicit TfrmInit(QWidget *parent = nullptr);

    void btnDelClick();
    void btnCloseClick();

    QCheckBox *chkBrand, *chkSeller, *chkGoods, *chkMember, *chkOper, *chkDj;
    QPushButton *btnDel, *btnClose;
};
