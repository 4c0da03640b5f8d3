/*
 * A search window for past retail documents. The constructor fills the inherited `top` band with a
 * date range, a document-number field and four buttons, selects today and runs Query once before
 * giving the document list the focus. Query loads the heads into the base class, and the base
 * class shows the lines of the current head through linesOf. Reprint and choose both act on the
 * current head's pid; choose closes with OK so the caller can read pid(). FormKeyDown gives F1 to
 * F5 the same actions as the buttons and the fields.
 */
#include "ThDj.h"

#include "CoreCall.h"
#include "CounterDevices.h"
#include "DataGrid.h"
#include "DateRange.h"
#include "KeyPreview.h"
#include "Messages.h"
#include "ReceiptPrint.h"
#include "RetailLists.h"
#include "ScreenRegistry.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

JXC_REGISTER_SCREEN(TfrmThDj);

TfrmThDj::TfrmThDj(QWidget *parent)
    : TfrmRetailDocList(parent, QStringLiteral("查询单据单据"), QStringLiteral("单据信息[F5]"))
{
    // `top` gets this layout directly, with no margins, so the search group sits flush above the
    // lists; toolbar() is not used here because it would put a second layout on `top`.
    auto *outer = new QHBoxLayout(top);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *grp = new QGroupBox(QStringLiteral("查询条件"), top);
    auto *bar = new QHBoxLayout(grp);
    range = new DateRange(grp, QStringLiteral("日期[F1]"), QString());
    range->startEdit()->setObjectName(QStringLiteral("edtSDT"));
    range->endEdit()->setObjectName(QStringLiteral("edtEDT"));
    bar->addWidget(range);
    // A receipt's number, official or provisional (printed while the server was away).
    bar->addWidget(new QLabel(QStringLiteral("单号"), grp));
    edtNo = new QLineEdit(grp);
    edtNo->setObjectName(QStringLiteral("edtNo"));
    edtNo->setMaximumWidth(150);
    bar->addWidget(edtNo);
    btnQuery = new QPushButton(QStringLiteral("查询[F2]"), grp);
    btnPrint = new QPushButton(QStringLiteral("重新打印[F3]"), grp);
    btnTh = new QPushButton(QStringLiteral("整单退货[F4]"), grp);
    btnClose = new QPushButton(QStringLiteral("关闭[ESC]"), grp);
    btnQuery->setObjectName(QStringLiteral("btnQuery"));
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    btnTh->setObjectName(QStringLiteral("btnTh"));
    btnClose->setObjectName(QStringLiteral("btnClose"));
    // With autoDefault off, none of these buttons becomes the default button when focused, so
    // Enter in a date or in the number field does not press one of them.
    for (QPushButton *b : {btnQuery, btnPrint, btnTh, btnClose}) {
        b->setAutoDefault(false);
        bar->addWidget(b);
    }
    bar->addStretch();
    outer->addWidget(grp);
    connect(btnQuery, &QPushButton::clicked, this, &TfrmThDj::Query);
    connect(btnPrint, &QPushButton::clicked, this, &TfrmThDj::Reprint);
    connect(btnTh, &QPushButton::clicked, this, &TfrmThDj::choose);
    // Closing rejects without calling choose, so pid() keeps its initial 0.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    keyPreview()->setCancelButton(btnClose);
    keyPreview()->setEnterMovesOn(true, true);
    keyPreview()->keepEnter(gridM);
    // The range is set before the first Query, so the window opens on today's documents.
    range->setToday();
    Query();
    gridM->setFocus();
}

void TfrmThDj::Query()
{
    // A non-blank number takes priority over the dates: the range is not checked, so a receipt is
    // found whichever days are selected.
    if (!edtNo->text().trimmed().isEmpty()) {
        CoreCall(this, [&] { loadHeads(RetailLists::PastSales(edtNo->text())); });
        return;
    }
    // When the range fails checkOrder, nothing is loaded and both lists keep their previous
    // contents.
    if (!range->checkOrder())
        return;
    CoreCall(this, [&] { loadHeads(RetailLists::PastSales(range->startDate(), range->endDate())); });
}

void TfrmThDj::Reprint()
{
    const qint64 pid = currentPid();
    // currentPid returns 0 when there is no current row, so this also covers an empty list.
    if (pid <= 0)
        return;
    std::optional<Receipt> r;
    // A failed call stops here; an empty optional means the call ran but found no receipt, which
    // gets its own message.
    if (!CoreCall(this, [&] { r = Receipts::Load(pid); }))
        return;
    if (!r) {
        Msg::Info(QStringLiteral("单据不存在"), this);
        return;
    }
    r->reprint = true;
    const ReceiptSettings settings = ReceiptSettings::Load();
    // Without direct printing, the receipt goes to the preview instead, and the button is left
    // untouched.
    if (!settings.direct()) {
        ReceiptPrint::Preview(this, *r, settings);
        return;
    }
    // On the receipt printer at once; its answer comes back within the printer's time.
    btnPrint->setEnabled(false);
    CounterDevices::Reprint(this, *r, [this](const QString &why) {
        btnPrint->setEnabled(true);
        if (!why.isEmpty())
            Msg::Refuse(QStringLiteral("小票打印失败(%1)").arg(why), this);
    });
}

QSqlQuery TfrmThDj::linesOf(qint64 pid)
{
    return RetailLists::PastLines(pid);
}

// Returns true only for the five keys it handles; every other key returns false.
bool TfrmThDj::FormKeyDown(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_F1:
        range->startEdit()->setFocus();
        return true;
    case Qt::Key_F2:
        Query();
        return true;
    case Qt::Key_F3:
        Reprint();
        return true;
    case Qt::Key_F4:
        choose();
        return true;
    case Qt::Key_F5:
        gridM->setFocus();
        return true;
    default:
        return false;
    }
}
