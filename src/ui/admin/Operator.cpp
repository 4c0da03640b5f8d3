/*
 * Lists operators in a grid backed by a RecordTable of code and name, with buttons to create and
 * delete operators and to clear a password. reload refills the table from OperatorData::List and
 * puts the cursor back on the same row index, clamped to the new row count. It runs on creation,
 * after the add dialog closes, and after a delete that succeeded. Delete and clear-password act on
 * the code in the current row and do nothing when no row is current.
 */
#include "Operator.h"

#include "CheckedRun.h"
#include "CoreCall.h"
#include "DataGrid.h"
#include "KeyPreview.h"
#include "Messages.h"
#include "OperatorAdd.h"
#include "OperatorData.h"
#include "RecordTable.h"
#include "ScreenRegistry.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

JXC_REGISTER_SCREEN(TfrmOperator);

TfrmOperator::TfrmOperator(QWidget *parent) : TfrmModalBase(parent)
{
    setObjectName(QStringLiteral("frmOperator"));
    setWindowTitle(QStringLiteral("操作员设置"));

    auto *box = new QGroupBox(QStringLiteral("操作员列表"), this);
    qry = new RecordTable(this);
    // The table holds only these two fields; currentCode reads operno from it.
    qry->setFields({{QStringLiteral("operno")}, {QStringLiteral("opername")}});
    grid = new DataGrid(box);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setColumns({GridColumn("operno", "编码", 100), GridColumn("opername", "名称", 200)});
    grid->setTable(qry);
    grid->setMinimumSize(330, 300);
    auto *inBox = new QVBoxLayout(box);
    inBox->addWidget(grid);

    auto button = [this](QPushButton *&b, const char *name, const char *caption) {
        b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        b->setMinimumWidth(90);
    };
    button(btnAppend, "btnAppend", "创建");
    button(btnDel, "btnDel", "删除");
    button(btnPwd, "btnPwd", "清空密码");
    button(btnClose, "btnClose", "退出");
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(btnAppend);
    buttons->addWidget(btnDel);
    buttons->addWidget(btnPwd);
    buttons->addStretch(1);
    buttons->addWidget(btnClose);

    auto *h = new QHBoxLayout(this);
    h->addWidget(box, 1);
    h->addLayout(buttons);

    connect(btnAppend, &QPushButton::clicked, this, &TfrmOperator::btnAppendClick);
    connect(btnDel, &QPushButton::clicked, this, &TfrmOperator::btnDelClick);
    connect(btnPwd, &QPushButton::clicked, this, &TfrmOperator::btnPwdClick);
    connect(btnClose, &QPushButton::clicked, this, &TfrmOperator::btnCloseClick);
    keyPreview()->setCancelButton(btnClose);

    // FormCreate
    reload();
}

void TfrmOperator::reload()
{
    // The row is read before loading so that the cursor can return to the same position.
    const int row = grid->currentRow();
    CoreCall(this, [&] {
        QSqlQuery q = OperatorData::List();
        qry->load(q);
    });
    if (qry->rows() > 0)
        grid->setCurrentRow(qBound(0, row, qry->rows() - 1));
}

QString TfrmOperator::currentCode() const
{
    const int row = grid->currentRow();
    // An empty code when no row is current.
    return row < 0 ? QString() : qry->text(row, QStringLiteral("operno"));
}

void TfrmOperator::btnAppendClick()
{
    {
        TfrmOperatorAdd add(this);
        add.exec();
    }
    reload();
}

void TfrmOperator::btnDelClick()
{
    if (grid->currentRow() < 0)
        return;
    const QString code = currentCode();
    bool deleted = false;
    CoreCall(this, [&] {
        // CheckedRun lets Delete put its questions; only an ok result leads to a reload.
        deleted = CheckedRun(this, [&](const Answers &yes) { return OperatorData::Delete(code, yes); }).ok();
    });
    if (deleted)
        reload();
}

void TfrmOperator::btnPwdClick()
{
    if (grid->currentRow() < 0)
        return;
    // This question carries the caption "提示".
    if (!MessageService::current()->show(this, QStringLiteral("提示"), QStringLiteral("确认进行本操作吗？"),
                                         MsgIcon::Question, true))
        return;
    const QString code = currentCode();
    // The confirmation appears only when CoreCall reports that the call completed.
    if (CoreCall(this, [&] { OperatorData::ClearPassword(code); }))
        Msg::Info(QStringLiteral("操作成功"), this);
}

void TfrmOperator::btnCloseClick()
{
    accept();
}
