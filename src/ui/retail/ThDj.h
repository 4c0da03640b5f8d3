#pragma once
// The past retail documents of some days, to print a receipt again or to return one whole (整单退货).

#include "UpDj.h"

class DateRange;
class QLineEdit;

class TfrmThDj : public TfrmRetailDocList {
    Q_OBJECT
public:
    explicit TfrmThDj(QWidget *parent = nullptr);
    void Query();
    void Reprint(); // "重新打印[F3]": the current document's receipt, marked as printed again

    DateRange *range = nullptr;
    QPushButton *btnQuery = nullptr, *btnPrint = nullptr, *btnTh = nullptr, *btnClose = nullptr;
    QLineEdit *edtNo = nullptr; // a receipt's number, official or provisional

protected:
    QSqlQuery linesOf(qint64 pid) override;
    bool FormKeyDown(QKeyEvent *e) override;
};
