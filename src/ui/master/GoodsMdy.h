#pragma once
// The goods dialog: adds goods one after another (unit, category, brand and points stay for
// the next item) or modifies one goods row. What it saves it also writes into the
// catalogue's list (its target), so a saved row shows there at once.

#include "CheckResult.h"
#include "GoodsData.h"
#include "ModalBase.h"

#include <QHash>

class NumberEdit;
class PickerEdit;
class QLineEdit;
class QPushButton;
class RecordTable;

class TfrmGoodsMdy : public TfrmModalBase {
    Q_OBJECT
public:
    explicit TfrmGoodsMdy(QWidget *parent = nullptr);

    // The list that receives saved rows: `row` is the row being modified, -1 when adding.
    void setTargetQuery(RecordTable *table, int row);
    // Add or modify; modifying disables the code field.
    void setEditMode(EditMode mode);
    EditMode editMode() const { return m_mode; }
    // The category field of a new item: "[code]name".
    void setCategory(const QString &code, const QString &name);
    // Copies a row of the catalogue's list into the fields.
    void LoadGoods(const RecordTable &table, int row);
    // The fields as a goods row (an empty number field counts as 0).
    GoodsRow fields() const;
    // The row of the target list written last (-1: none).
    int lastRow() const { return m_row; }

    void btnSaveClick();
    void ClearInput(const GoodsRow &saved);

    QLineEdit *edtSpno, *edtSpname, *edtSpmodal, *edtSpdw, *edtHlpcode, *edtBarcode;
    PickerEdit *edtType, *edtBrand;
    NumberEdit *edtInprice, *edtXsprice, *edtLsprice, *edtVipprice, *edtScore;
    QLineEdit *edtMm;
    QPushButton *btnSave, *btnClose;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void edtTypeButtonClick();
    void edtBrandButtonClick();
    void showRow(const GoodsRow &g);

    RecordTable *m_table = nullptr;
    int m_row = -1;
    EditMode m_mode = EditMode::Add;
    QHash<QString, QWidget *> m_fieldOf; // column -> its field, for the focus after a refusal
};
