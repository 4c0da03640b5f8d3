#pragma once
// 会员档案: three pages, each with its own filter: the member list (type and card number,
// name or telephone), the retail purchases of the current member (dates) and his points
// adjustments (dates). Members are added and modified in TfrmMemberMdy, points adjusted in
// TfrmMemberAdj, member types kept in TfrmMemberType.

#include "InBase.h"

class DataGrid;
class DateRange;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class RecordTable;

class TfrmMember : public TfrmInBase {
    Q_OBJECT
public:
    explicit TfrmMember(QWidget *parent = nullptr);

    bool CanClosePage() override;

    // Date ranges from the first of the month to today, the type filter, the member query.
    void FormShow();
    void FillTypeFilter();
    void btnQueryClick();
    void btnDetailQueryClick();
    void btnAdjustQueryClick();
    void btnTypeClick();
    void btnAppendClick();
    void btnMdyClick();
    void btnDelClick();
    void btnAdjClick();

    // Card number of the current member; empty when the list is empty.
    QString currentCode() const;

    QPushButton *btnType, *btnAppend, *btnMdy, *btnDel, *btnAdj;
    QTabWidget *pages;
    QComboBox *cboType;
    QLineEdit *edtCon;
    QPushButton *btnQuery;
    DataGrid *gridMember;
    RecordTable *qryMember;
    QLabel *lblDetailMember, *lblAdjustMember;
    DateRange *dateDetail, *dateAdjust;
    QPushButton *btnDetailQuery, *btnAdjustQuery;
    DataGrid *gridDetail, *gridAdjust;
    RecordTable *qryDetail, *qryAdjust;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void memberChanged();
    void openDetails(bool filtered);
    void openAdjustments(bool filtered);
    // Reads the current row again when it is the member `code` (after his points changed).
    void reopenAt(const QString &code);
    bool m_shown = false;
};
