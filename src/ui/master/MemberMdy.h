#pragma once
// 会员详情: the member dialog. Adds members one after another or modifies the member chosen
// in the list. The birth date is stored; a new member is created today; the opening points
// can change only while the member is named on no document.

#include "MemberData.h"
#include "RowDialog.h"

class NumberEdit;
class PickerEdit;
class QComboBox;
class QDateEdit;
class QLineEdit;

class TfrmMemberMdy : public TfrmRowDialog {
    Q_OBJECT
public:
    explicit TfrmMemberMdy(QWidget *parent = nullptr);

    // The member type of the row being added.
    void setMemberType(const QString &code, const QString &name);
    MemberRow fields() const;

    void edtTypeButtonClick();

    QLineEdit *edtCode, *edtName;
    PickerEdit *edtType;
    QComboBox *cboSex;
    QLineEdit *edtPhone, *edtAddr, *edtEmail, *edtSfz;
    QDateEdit *edtBirthday; // shows nothing while no date is set
    NumberEdit *edtQcscore;
    QComboBox *cboState;
    QLineEdit *edtMm;

protected:
    void clearFields() override;
    void loadFields(const RecordTable &table, int row) override;
    CheckResult saveFields(EditMode mode, const Answers &yes) override;
    void refreshRow(RecordTable *table, int row) override;
    void updateFields() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setBirthday(const QDate &d);
    QString m_saved; // card number of the row stored last
};
