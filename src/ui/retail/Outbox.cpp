/*
 * Lists the sales waiting in the till's outbox, read through the till's cache connection, and lets
 * the current one be offered again (F2) or dropped (Del). Both actions act on the row's seq value
 * and reload the list afterwards; dropping needs an administrator and a confirmation.
 */
#include "Outbox.h"

#include "AppSession.h"
#include "CoreCall.h"
#include "DataGrid.h"
#include "KeyPreview.h"
#include "MainDM.h"
#include "Messages.h"
#include "RecordTable.h"
#include "RetailLists.h"
#include "TillLink.h"

#include <QKeyEvent>
#include <QPushButton>

TfrmOutbox::TfrmOutbox(QWidget *parent)
    : TfrmRetailDocList(parent, QStringLiteral("离线单据"), QStringLiteral("待上传的单据"))
{
    gridM->setColumns({GridColumn("tempno", "离线单号", 140), GridColumn("djdate", "单据时间", 140),
                       GridColumn("hjje", "合计金额", 80, "0.00").sumFooter("0.00"),
                       GridColumn("psn_dj", "操作员", 70), GridColumn("membercode", "会员卡号", 90),
                       GridColumn("reason", "状态", 220)});
    btnRetry = new QPushButton(QStringLiteral("重新上传[F2]"), top);
    btnDrop = new QPushButton(QStringLiteral("作废[Del]"), top);
    btnClose = new QPushButton(QStringLiteral("关闭[ESC]"), top);
    btnRetry->setObjectName(QStringLiteral("btnRetry"));
    btnDrop->setObjectName(QStringLiteral("btnDrop"));
    btnClose->setObjectName(QStringLiteral("btnClose"));
    toolbar({btnRetry, btnDrop, btnClose});
    connect(btnRetry, &QPushButton::clicked, this, &TfrmOutbox::RetryCurrent);
    connect(btnDrop, &QPushButton::clicked, this, &TfrmOutbox::DropCurrent);
    Reload();
    gridM->setFocus();
}

void TfrmOutbox::Reload()
{
    CoreCall(this, [&] {
        // Scoped so that the outbox query runs on the till's cache connection; linesOf does the
        // same for a sale's lines.
        TdmMain::UseConnection own(TillLink::cacheConnection());
        loadHeads(RetailLists::OutboxSales());
    });
}

qint64 TfrmOutbox::currentSeq() const
{
    const int r = gridM->currentRow();
    // No current row gives 0, which RetryCurrent and DropCurrent treat as nothing to do.
    return r < 0 ? 0 : gridM->table()->value(r, QStringLiteral("seq")).toLongLong();
}

void TfrmOutbox::RetryCurrent()
{
    const qint64 seq = currentSeq();
    if (seq <= 0)
        return;
    CoreCall(this, [&] { TillLink::Retry(seq); });
    Msg::Info(QStringLiteral("该单据将在服务器连接正常时重新上传"), this);
    Reload();
}

void TfrmOutbox::DropCurrent()
{
    const qint64 seq = currentSeq();
    if (seq <= 0)
        return;
    // Money was taken for it: only the administrator drops a sale the server will never have.
    if (!CurrentSession().isAdministrator()) {
        Msg::Refuse(QStringLiteral("只有系统管理员可以作废离线单据"), this);
        return;
    }
    // Asked only after the administrator test, so other users are refused before any question.
    if (!Msg::Ask(QStringLiteral("作废后该单据不再上传，是否确认？"), this))
        return;
    CoreCall(this, [&] { TillLink::Drop(seq); });
    Reload();
}

QSqlQuery TfrmOutbox::linesOf(qint64 pid)
{
    TdmMain::UseConnection own(TillLink::cacheConnection());
    return RetailLists::PastLines(pid);
}

// F2 and Del are handled here and reported as consumed; any other key is left to the base screen.
bool TfrmOutbox::FormKeyDown(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_F2:
        RetryCurrent();
        return true;
    case Qt::Key_Delete:
        DropCurrent();
        return true;
    default:
        return false;
    }
}
