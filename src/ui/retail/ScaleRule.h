#pragma once
// "电子秤条码": the rules by which the till reads the bar codes of label scales (prefix, length,
// where the goods code, the amount and the weight sit), edited in place in a grid.

#include "ModalBase.h"

class DataGrid;
class QPushButton;
class RecordTable;
class RowEditor;

class TfrmScaleRule : public TfrmModalBase {
    Q_OBJECT
public:
    explicit TfrmScaleRule(QWidget *parent = nullptr);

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

private:
    void reload();
};
