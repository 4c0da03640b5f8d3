#pragma once
// 厂商档案: the vendor category tree on the left, the vendors of the selected category (and
// of every category below it) on the right; vendors are added and modified in TfrmSellerMdy,
// the categories in TfrmSellerType.

#include "InBase.h"

class CategoryTree;
class DataGrid;
class QPushButton;
class RecordTable;

class TfrmSeller : public TfrmInBase {
    Q_OBJECT
public:
    explicit TfrmSeller(QWidget *parent = nullptr);

    bool CanClosePage() override;

    // Loads the code rule, fills the tree and selects the first category.
    void FormShow();
    void tvChange();
    void btnTypeClick();
    void btnAppendClick();
    void btnMdyClick();
    void btnDelClick();

    QPushButton *btnType, *btnAppend, *btnMdy, *btnDel;
    CategoryTree *tv;
    DataGrid *grid;
    RecordTable *qrySeller;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The list of the current category read again (a vendor saved elsewhere), on the same row.
    void refreshList();

    bool m_shown = false;
};
