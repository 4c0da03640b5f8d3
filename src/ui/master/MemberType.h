#pragma once
// "会员类型": member types with their pricing and points modes; the list on the left, the
// fields of the current type on the right.

#include "ModalBase.h"

class DataGrid;
class NumberEdit;
class QComboBox;
class QLineEdit;
class QPushButton;
class RecordTable;
class RowEditor;

class TfrmMemberType : public TfrmModalBase {
    Q_OBJECT
public:
    explicit TfrmMemberType(QWidget *parent = nullptr);

    void btnDelClick();
    // Closing (退出, Esc, the title bar) asks to save a changed row first.
    void reject() override;

    QPushButton *btnAppend, *btnMdy, *btnDel, *btnSave, *btnCancel, *btnExit;
    DataGrid *grid;
    QLineEdit *edtTypeno, *edtTypename;
    QComboBox *cboZktype, *cboJftype;
    NumberEdit *edtZkd, *edtJfrate;
    RecordTable *qry;
    RowEditor *rows;

private:
    void showRow();
    void fieldEdited(const char *field, const QVariant &value);
    void stateChanged();
};
