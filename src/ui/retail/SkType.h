#pragma once
// "零售收款方式": the payment methods of the till with their keys and switches; the list on the
// left, the fields of the current method on the right.

#include "ModalBase.h"

class DataGrid;
class NumberEdit;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class RecordTable;
class RowEditor;

class TfrmSkType : public TfrmModalBase {
    Q_OBJECT
public:
    explicit TfrmSkType(QWidget *parent = nullptr);
    void btnDelClick();
    // Closing (退出, Esc, the title bar) asks to save a changed row first.
    void reject() override;

    QPushButton *btnAppend, *btnMdy, *btnDel, *btnSave, *btnCancel, *btnClose;
    DataGrid *grid;
    QLineEdit *edtNo, *edtName;
    NumberEdit *edtXh;
    QComboBox *cboShift, *cboKey;
    QCheckBox *chkStop, *chkJf, *chkZl;
    RecordTable *qry;
    RowEditor *rows;

private:
    void reload();
    void showRow();
    void fieldEdited(const char *field, const QVariant &value);
    void stateChanged();
    bool m_showing = false;
};
