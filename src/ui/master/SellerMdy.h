#pragma once
// 厂商详情: the vendor dialog. Adds vendors one after another ("添加(&A)", fill in,
// "保存(&S)", again) or modifies the vendor chosen in the list; saved rows show in the list.

#include "RowDialog.h"
#include "SellerData.h"

class PickerEdit;
class QLineEdit;

class TfrmSellerMdy : public TfrmRowDialog {
    Q_OBJECT
public:
    explicit TfrmSellerMdy(QWidget *parent = nullptr);

    // The category of the row being added.
    void setCategory(const QString &code, const QString &name);
    SellerRow fields() const;

    void edtTypeButtonClick();

    QLineEdit *edtSellerno, *edtSellername, *edtHlpcode;
    PickerEdit *edtType;
    QLineEdit *edtAddr, *edtPhone, *edtPsn, *edtPostno, *edtBank, *edtAccno, *edtTaxno, *edtMm;

protected:
    void clearFields() override;
    void loadFields(const RecordTable &table, int row) override;
    CheckResult saveFields(EditMode mode, const Answers &yes) override;
    void refreshRow(RecordTable *table, int row) override;
    void updateFields() override;

private:
    QString m_saved; // code of the row stored last
};
