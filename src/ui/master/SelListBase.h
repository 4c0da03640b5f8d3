#pragma once
// The list pickers (goods, vendors, members): a search box at the top, one or two trees on
// the left, the list on the right. Typing searches, choosing a tree node filters; the last
// action decides. Enter chooses the current row, F1 focuses the search box, Up and Down move
// the list while the focus is in the search box or on a button, Esc cancels.

#include "ModalBase.h"
#include "RecordTable.h"

class CategoryTree;
class DataGrid;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTimer;
struct GridColumn;

class TfrmSelListBase : public TfrmModalBase {
    Q_OBJECT
public:
    // Texts shorter than this search after a short pause in typing (they match most rows).
    static constexpr int kQuickSearchLength = 3;
    static constexpr int kTypingPauseMs = 150;

    // Presets the search box and runs the search at once.
    void setSearchText(const QString &text);

    QLineEdit *edt = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;
    QTabWidget *pages = nullptr;
    DataGrid *grid = nullptr;

protected:
    TfrmSelListBase(QWidget *parent, const QString &caption, const QString &searchLabel);
    ~TfrmSelListBase() override;

    // Adds a tree page; its node choices reopen the list through nodeList(page, code).
    CategoryTree *addTreePage(const QString &title);
    void setColumns(const QList<GridColumn> &columns);

    // The search; when searchCap() is set it gives at most searchCap() + 1 rows, the last
    // one only telling that there are more (it is not shown).
    virtual PagedSource searchList(const QString &text) = 0;
    virtual int searchCap() const { return 0; }
    virtual PagedSource nodeList(int page, const QString &code) = 0;
    // Copies the result values out of the chosen row of the list.
    virtual void takeResult(const RecordTable &list, int row) = 0;

    bool FormKeyDown(QKeyEvent *e) override;
    // Focus the tree of `page` (showing the page) or the list.
    void focusTree(int page);
    void focusList();

private:
    void edtChange();
    void runSearch();
    void nodeChanged(int page);
    void load(const PagedSource &list, int cap);
    void Choose();

    RecordTable *m_list;
    QTimer *m_typing;
    QLabel *m_more;
    QList<CategoryTree *> m_trees;
};
