#pragma once
// The document editor page shared by the purchase receipt (进货单) and the stocktake (盘点单):
// toolbar, title with the document number, header boxes, the line grid and the totals. The
// rules live in DocumentEditor; this screen shows its state and hands it what was typed.
// TfrmDjCg and TfrmDjPd only name their type, caption and document list.

#include "DocumentEditor.h"
#include "InBase.h"
#include "RecordTable.h"

#include <memory>

class DataGrid;
class QLabel;
class QLineEdit;
class QPushButton;
class QAction;

class TfrmDjEditor : public TfrmInBase {
    Q_OBJECT
public:
    // title: the large caption over the header ("进 货 单").
    TfrmDjEditor(const QString &djtype, const QString &title, QWidget *parent = nullptr);

    bool CanClosePage() override;
    void StartNewDocument() override; // as "增加"
    // Shows a saved document chosen elsewhere (the document list opened from the navigation);
    // unsaved changes are asked about first. False when the page keeps what it shows.
    bool OpenDocument(qint64 pid);

    DocumentEditor &editor() { return *m_ed; }
    DataGrid *grid() const { return m_grid; }

protected:
    bool FormKeyDown(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The document list of the type ("查询单据"); the chosen document's id, 0 for none.
    virtual qint64 chooseDocument() = 0;

private:
    // Columns of the line grid; Enter walks the editable ones.
    enum Col { ColSpno, ColName, ColModal, ColUnit, ColSl, ColPrice, ColJe, ColKc };
    static constexpr int EditableCols[] = {ColSpno, ColSl, ColPrice};
    static constexpr const char *DateFormat = "yyyy-MM-dd";

    void buildScreen(const QString &title);
    QPushButton *addButton(const char *name, const QString &text);

    // Buttons.
    void btnListClick();
    void btnAppendClick();
    void btnMdyClick();
    void btnSaveClick();
    void btnCancelClick();
    void btnZfClick();
    void btnHcClick();
    void btnDAddClick();
    void btnDDelClick();

    // Showing the editor's state.
    void showAll();
    void showDocument();
    void showHeader();
    void showLines();
    void showLine(int row);
    void showTotals();
    void applyEditState();

    // Input.
    bool commitInput(); // what is still being typed reaches the editor; false: refused
    bool closeCellEditor(bool commit);
    bool keyDown(QKeyEvent *e); // FormKeyDown's work
    void ensureLine();
    bool lineEdited(int row, int field, QVariant &value);
    void gridRowChanged(int row);
    void goodsEntered(int row, const QString &text);
    void runPendingPick();
    void pickGoods(int row, const QString &text);
    void goodsButtonClick();
    void moveToNextCell();
    // Enter in the vendor box; true when the focus should stay.
    bool sellerEntered();
    bool pickSeller(const QString &text); // true when a vendor was picked (the focus moved on)
    QDate typedDate() const;

    std::unique_ptr<DocumentEditor> m_ed;
    RecordTable m_lines;
    DataGrid *m_grid = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_lblVoided = nullptr;
    QLineEdit *m_edtDjNo = nullptr;
    QLineEdit *m_edtDt = nullptr;
    QLineEdit *m_edtSeller = nullptr;
    QAction *m_sellerButton = nullptr;
    QLineEdit *m_edtMm = nullptr;
    QLineEdit *m_edtHjje = nullptr;
    QLineEdit *m_edtPsnDj = nullptr;
    QPushButton *m_btnList, *m_btnAppend, *m_btnMdy, *m_btnSave, *m_btnCancel, *m_btnZf, *m_btnHc, *m_btnDAdd,
        *m_btnDDel;

    int m_curRow = -1; // the grid row the editor knows as current
    bool m_filling = false;
    struct PendingPick {
        int row = -1;
        QString text;
    } m_pick;
};
