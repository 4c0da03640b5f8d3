#pragma once
// "成本计算": the months already calculated, and "计算" for the next one (after a question; a
// progress bar moves while the month runs and the window stays drawn), "删除" for the latest
// record (the costs written stay), "退出". The method in force is named over the list.

#include "ModalBase.h"
#include "RecordTable.h"

class DataGrid;
class QLabel;
class QProgressBar;
class QPushButton;

class TfrmCbCalc : public TfrmModalBase {
    Q_OBJECT
public:
    explicit TfrmCbCalc(QWidget *parent = nullptr);

    void btnCalcClick(); // 计算
    void btnDelClick();  // 删除
    void refresh();

    DataGrid *grid() const { return m_grid; }
    QProgressBar *progressBar() const { return m_bar; }
    QLabel *methodLabel() const { return m_method; }
    // Every value the bar took during the last run (tests).
    const QList<int> &progressSeen() const { return m_seen; }

private:
    RecordTable m_kjq;
    DataGrid *m_grid;
    QProgressBar *m_bar;
    QLabel *m_method;
    QList<int> m_seen;
};
