#pragma once
// "操作员设置": the operators, created, deleted and their passwords cleared from here.

#include "ModalBase.h"

class DataGrid;
class QPushButton;
class RecordTable;

class TfrmOperator : public TfrmModalBase {
    Q_OBJECT
public:
    explicit TfrmOperator(QWidget *parent = nullptr);

    void btnAppendClick();
    void btnDelClick();
    void btnPwdClick();
    void btnCloseClick();

    DataGrid *grid;
    RecordTable *qry;
    QPushButton *btnAppend, *btnDel, *btnPwd, *btnClose;

private:
    void reload();
    QString currentCode() const;
};
