#pragma once
// 离线单据: the sales this till kept in its outbox while the server was away, with why the server
// refused one. A refused sale is offered again (重新上传) once what it needed is back on the
// server, or dropped (作废) by the administrator; the hand-over goes on with the others meanwhile.

#include "UpDj.h"

class TfrmOutbox : public TfrmRetailDocList {
    Q_OBJECT
public:
    explicit TfrmOutbox(QWidget *parent = nullptr);

    QPushButton *btnRetry = nullptr, *btnDrop = nullptr, *btnClose = nullptr;

    void Reload();
    void RetryCurrent();
    void DropCurrent();

protected:
    QSqlQuery linesOf(qint64 pid) override;
    bool FormKeyDown(QKeyEvent *e) override;

private:
    qint64 currentSeq() const;
};
