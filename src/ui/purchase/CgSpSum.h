#pragma once
// The purchase summary page ("商品进货汇总表"): live receipts of a date range totalled per
// goods, optionally for one vendor; printed with the range and vendor over the list, or
// exported to a spreadsheet from the list's menu.

#include "InBase.h"
#include "RecordTable.h"

class DataGrid;
class DateRange;
class GridPrinter;
class PickerEdit;

class TfrmCgSpSum : public TfrmInBase {
    Q_OBJECT
public:
    explicit TfrmCgSpSum(QWidget *parent = nullptr);

    DataGrid *grid() const { return m_grid; }
    GridPrinter *printer() const { return m_prt; }

    void btnQueryClick(); // 汇总
    void btnPrintClick(); // 打印: fills the two lines over the list, then the preview
    void preparePrint();  // the two lines only

private:
    RecordTable m_query;
    DateRange *m_range;
    PickerEdit *m_edtSeller;
    DataGrid *m_grid;
    GridPrinter *m_prt;
};
