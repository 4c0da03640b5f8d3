#pragma once
// The held sales of the till (提取单据) and the past retail documents for a return
// (查询单据单据): a list of documents above, the lines of the current one below. Each closes
// with OK and the chosen document's id.

#include "ModalBase.h"
#include "RecordTable.h"

#include <QSqlQuery>

class DataGrid;
class QPushButton;

class TfrmRetailDocList : public TfrmModalBase {
    Q_OBJECT
public:
    qint64 pid() const { return m_pid; }

    DataGrid *gridM = nullptr; // the documents
    DataGrid *gridD = nullptr; // the lines of the current one

protected:
    TfrmRetailDocList(QWidget *parent, const QString &caption, const QString &headTitle);
    void loadHeads(const PagedSource &list);
    virtual QSqlQuery linesOf(qint64 pid) = 0;
    void choose(); // the current document, OK
    qint64 currentPid() const;
    QWidget *top = nullptr; // the toolbar or the search band, above the lists
    // A row of buttons in `top`, left-aligned, that leave the keyboard in the list; the last one
    // closes the dialog (Esc).
    void toolbar(const QList<QPushButton *> &buttons);

private:
    void showLines();
    RecordTable *m_heads;
    RecordTable *m_lines;
    qint64 m_pid = 0;
};

class TfrmUpDj : public TfrmRetailDocList {
    Q_OBJECT
public:
    explicit TfrmUpDj(QWidget *parent = nullptr);
    void Reload();
    void DeleteCurrent();

    QPushButton *btnGet = nullptr, *btnDel = nullptr, *btnClose = nullptr;

protected:
    QSqlQuery linesOf(qint64 pid) override;
    bool FormKeyDown(QKeyEvent *e) override;
};
