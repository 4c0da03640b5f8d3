#pragma once
// 积分调整: shows a member's current points and takes a signed adjustment with a remark.
// "确定(F2)" refuses 0 and closes with OK; the member screen then records the adjustment.

#include "ModalBase.h"

class NumberEdit;
class QComboBox;
class QLabel;
class QPushButton;

class TfrmMemberAdj : public TfrmModalBase {
    Q_OBJECT
public:
    explicit TfrmMemberAdj(QWidget *parent = nullptr);

    void setCurrentPoints(double points);
    double value() const; // the adjustment; an empty field counts as 0
    QString remark() const;

    void btnOkClick();

    QLabel *lblScore;
    NumberEdit *edtScore;
    QComboBox *cboMm;
    QPushButton *btnOk, *btnClose;

protected:
    bool FormKeyDown(QKeyEvent *event) override;
};
