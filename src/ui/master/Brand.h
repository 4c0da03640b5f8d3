#pragma once
// "品牌设置": the brands, edited in place in a grid.

#include "ModalBase.h"

class DataGrid;
class QPushButton;
class RecordTable;
class RowEditor;

class TfrmBrand : public TfrmModalBase {
    Q_OBJECT
public:
    explicit TfrmBrand(QWidget *parent = nullptr);

    void btnDelClick();
    // Closing (退出, Esc, the title bar) asks to save a changed row first.
    void reject() override;

    QPushButton *btnAppend, *btnMdy, *btnDel, *btnSave, *btnCancel, *btnExit;
    DataGrid *grid;
    RecordTable *qry;
    RowEditor *rows;

protected:
    // Enter in the grid moves to the next cell.
    bool FormKeyDown(QKeyEvent *e) override;
};
