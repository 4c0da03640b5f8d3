#pragma once
// The till (前台零售): goods entry, the lines of the sale, the member, the totals band and the
// function buttons of the operator. Every rule is in RetailSale; this page shows the sale,
// dispatches the function codes and opens the dialogs.

#include "Deadline.h"
#include "InBase.h"
#include "RetailSale.h"

#include <optional>

class ButtonColumn;
class DataGrid;
class QLabel;
class QLineEdit;
class QPushButton;
class RecordTable;
struct TFuncItemObject;

class TfrmDjLs : public TfrmInBase {
    Q_OBJECT
public:
    explicit TfrmDjLs(QWidget *parent = nullptr);
    ~TfrmDjLs() override;

    const RetailSale &sale() const { return m_sale; }

    void LoadFuncButtons();
    void RunFunc(const TFuncItemObject &item);
    void NewDocument();
    // Enter in the goods box.
    void EnterGoods();
    // VIP: the question about a chosen member, then the member picker. Also used by checkout.
    void ChooseMember();
    bool CanClosePage() override;

    QLabel *pnlTitle = nullptr;
    QLabel *lblHint = nullptr;
    QLabel *pnlTip = nullptr;
    QLineEdit *edtInput = nullptr;
    DataGrid *grid = nullptr;
    QLineEdit *edtDjNo = nullptr, *DBEdit1 = nullptr;
    QLineEdit *edtMCode = nullptr, *edtMName = nullptr, *edtMType = nullptr, *edtMScore = nullptr;
    ButtonColumn *menu = nullptr;
    QPushButton *btnReceiptSet = nullptr; // 小票设置
    QPushButton *btnOutbox = nullptr;     // 离线单据 (a till of a server shop)

protected:
    bool FormKeyDown(QKeyEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static constexpr int kTillStatementMs = 3000;
    void showSale(); // the lines, header and member boxes, totals from the sale
    QString titleText() const; // "前台零售", or offline how old the till's copy is
    // The till went offline or back (TillSync's status): the title band follows.
    void followTill(bool wasOffline);
    void addGoods(const QString &spno);
    void pickGoods(const QString &text);
    void checkout();
    void adjustLine(const QString &code);
    void holdOrRecall();
    void returnByDocument();
    void printReceipt(qint64 pid); // after a save, when the settings say so
    // The keyboard to the goods box, the window active: now and again once the events of
    // closing dialogs have run.
    void focusInput();
    // The bands' texts shrink to fit their width (large amounts at 1024×768).
    void fitBands();
    void openDrawer();                            // the drawer key
    // Red in the title band, with the beep: seen without a key to dismiss it (a box would take
    // the scanner's next Enter and lose the next item).
    void showBandWarning(const QString &message);

    RetailSale m_sale;
    RecordTable *m_lines;
    bool m_shown = false;
    std::optional<Deadline::ScopedLimit> m_deadline; // while shown
    bool m_wasOffline = false;
    bool m_showing = false;
    bool m_panelCollapsed = false;
};
