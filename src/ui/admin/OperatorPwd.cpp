/*
 * Lets the logged-in operator change his own password. On creation the read-only name box is
 * filled from CurrentSession and focus goes to the old password. btnYesClick takes a copy of the
 * session and hands it, with the old, new and confirming passwords, to
 * OperatorData::ChangePassword through CheckedRun. A success message is shown only on an ok
 * result, and the dialog stays open afterwards.
 */
#include "OperatorPwd.h"

#include "AppSession.h"

#include "CheckedRun.h"
#include "CoreCall.h"
#include "KeyPreview.h"
#include "Messages.h"
#include "OperatorData.h"
#include "ScreenRegistry.h"
#include "Session.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

JXC_REGISTER_SCREEN(TfrmOperatorPwd);

TfrmOperatorPwd::TfrmOperatorPwd(QWidget *parent) : TfrmModalBase(parent)
{
    setObjectName(QStringLiteral("frmOperatorPwd"));
    setWindowTitle(QStringLiteral("修改密码"));

    auto edit = [this](QLineEdit *&e, const char *name) {
        e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setMinimumWidth(200);
        e->setEchoMode(QLineEdit::Password);
    };
    edtName = new QLineEdit(this);
    edtName->setObjectName(QStringLiteral("edtName"));
    // Read-only: the name comes from the session and is only shown; it is not passed to
    // ChangePassword.
    edtName->setReadOnly(true);
    edit(edtOldPwd, "edtOldPwd");
    edit(edtPwd, "edtPwd");
    edit(edtPwd1, "edtPwd1");
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("操作员名称"), edtName);
    form->addRow(QStringLiteral("旧密码"), edtOldPwd);
    form->addRow(QStringLiteral("新密码"), edtPwd);
    form->addRow(QStringLiteral("新密码确认"), edtPwd1);

    QHBoxLayout *buttons = yesCancelBar(btnYes, QStringLiteral("保存"), btnCancel, QStringLiteral("退出"), false);
    auto *v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addLayout(buttons);
    // The name box is first in tab order even though it cannot be edited; focus is set on the old
    // password at the end of construction.
    setTabOrder(edtName, edtOldPwd);
    setTabOrder(edtOldPwd, edtPwd);
    setTabOrder(edtPwd, edtPwd1);
    setTabOrder(edtPwd1, btnYes);
    setTabOrder(btnYes, btnCancel);

    connect(btnYes, &QPushButton::clicked, this, &TfrmOperatorPwd::btnYesClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmOperatorPwd::btnCancelClick);
    keyPreview()->setEnterMovesOn(true, true);
    keyPreview()->setCancelButton(btnCancel);

    // FormCreate
    edtName->setText(CurrentSession().operName);
    edtOldPwd->setFocus();
}

void TfrmOperatorPwd::btnYesClick()
{
    // The session is read at click time, not kept from construction.
    const Session session = CurrentSession();
    // Only the old and new passwords are mapped; the confirmation box has no key in the map.
    const QHash<QString, QWidget *> fields{{QStringLiteral("oldpwd"), edtOldPwd}, {QStringLiteral("pwd"), edtPwd}};
    bool changed = false;
    CoreCall(this, [&] {
        changed =
            CheckedRun(
                this,
                [&](const Answers &) {
                    // The Answers are ignored, so ChangePassword is always called without any.
                    return OperatorData::ChangePassword(session, edtOldPwd->text(), edtPwd->text(), edtPwd1->text());
                },
                fields)
                .ok();
    });
    if (changed)
        Msg::Info(QStringLiteral("密码修改成功"), this);
}

void TfrmOperatorPwd::btnCancelClick()
{
    reject();
}
