#pragma once
// 参数设置: the name of the business using the program.

#include "ModalBase.h"

class QLineEdit;
class QPushButton;
class QTabWidget;

class TfrmParams : public TfrmModalBase {
    Q_OBJECT
public:
    explicit TfrmParams(QWidget *parent = nullptr);

    void btnSaveClick();
    void btnCloseClick();

    QTabWidget *pages;
    QLineEdit *edtDw;
    QPushButton *btnSave;
    QPushButton *btnClose;
};
