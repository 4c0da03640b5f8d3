#pragma once
// 商品目录: the goods category tree on the left, the goods of the selected category (and of
// every category below it) on the right, a search box over code, name, model, barcode and
// help code, and the buttons that add, modify and delete goods through TfrmGoodsMdy.

#include "InBase.h"
#include "MyFun.h"

class CategoryTree;
class DataGrid;
class QLineEdit;
class QPushButton;
class RecordTable;

class TfrmGoods : public TfrmInBase {
    Q_OBJECT
public:
    explicit TfrmGoods(QWidget *parent = nullptr);

    bool CanClosePage() override;

    // Loads the code rule, fills the tree and selects the first category (done once, when
    // the page is first shown).
    void FormShow();
    void tvChange();
    void btnFindClick();
    void btnAppendClick();
    void btnMdyClick();
    void btnDelClick();

    CategoryTree *tv;
    QLineEdit *edtFind;
    QPushButton *btnFind;
    QPushButton *btnAppend;
    QPushButton *btnMdy;
    QPushButton *btnDel;
    DataGrid *grid;
    RecordTable *qryGoods;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void openList(const QString &text);
    // The same list read again, on the same row where it is still there.
    void refreshList();
    MyFun::CodeRule m_rule;
    bool m_shown = false;
};
