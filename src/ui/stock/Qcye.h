#pragma once
// "期初余额": the opening quantity and value of each goods, typed into a grid row by row.
// Every change is refused once the shop has a document.

#include "InBase.h"

class DataGrid;
class QLabel;
class QPushButton;
class RecordTable;
class RowEditor;

class TfrmQcye : public TfrmInBase {
    Q_OBJECT
public:
    explicit TfrmQcye(QWidget *parent = nullptr);

    bool CanClosePage() override;
    void btnDelClick();
    // Opens the goods picker for the current row (the column's button, F2).
    void PickGoods();

    QPushButton *btnAppend, *btnMdy, *btnDel, *btnSave, *btnCancel;
    QLabel *lblFrozen;
    DataGrid *grid;
    RecordTable *qry;
    RowEditor *rows;

protected:
    bool FormKeyDown(QKeyEvent *e) override;

private:
    // Sets the goods of the edited row and shows its details (empty code: none).
    void setGoods(int row, const QString &spno);
    bool spnoEdited(int row, QVariant &value);
};
