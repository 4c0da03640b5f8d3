/*
 * Adds operators one at a time, each with a code, a name, a password and the password's
 * confirmation. btnYesClick passes the four texts to OperatorData::Add through CheckedRun,
 * together with a map from field names to the edit boxes. On success the boxes are cleared and
 * focus returns to the code, so the dialog stays open for the next entry until it is cancelled.
 */
#include "OperatorAdd.h"

#include "CheckedRun.h"
#include "CoreCall.h"
#include "KeyPreview.h"
#include "OperatorData.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmOperatorAdd::TfrmOperatorAdd(QWidget *parent) : TfrmModalBase(parent)
{
    setObjectName(QStringLiteral("frmOperatorAdd"));
    setWindowTitle(QStringLiteral("创建操作员"));

    auto edit = [this](QLineEdit *&e, const char *name, bool masked) {
        e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        // Each box takes at most 50 characters.
        e->setMaxLength(50);
        e->setMinimumWidth(200);
        if (masked)
            e->setEchoMode(QLineEdit::Password);
    };
    edit(edtNo, "edtNo", false);
    edit(edtName, "edtName", false);
    edit(edtPwd, "edtPwd", true);
    edit(edtPwd1, "edtPwd1", true);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("操作员编码："), edtNo);
    form->addRow(QStringLiteral("操作员名称："), edtName);
    form->addRow(QStringLiteral("密    码："), edtPwd);
    form->addRow(QStringLiteral("确认密码："), edtPwd1);

    QHBoxLayout *buttons = yesCancelBar(btnYes, QStringLiteral("保存"), btnCancel, QStringLiteral("取消"), false);

    auto *v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addLayout(buttons);
    // Tab order runs down the form, then to Save, then to Cancel.
    setTabOrder(edtNo, edtName);
    setTabOrder(edtName, edtPwd);
    setTabOrder(edtPwd, edtPwd1);
    setTabOrder(edtPwd1, btnYes);
    setTabOrder(btnYes, btnCancel);

    connect(btnYes, &QPushButton::clicked, this, &TfrmOperatorAdd::btnYesClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmOperatorAdd::reject);
    keyPreview()->setEnterMovesOn(true, true);
    keyPreview()->setCancelButton(btnCancel);
}

void TfrmOperatorAdd::btnYesClick()
{
    // Only three fields are mapped; the confirmation box has no key in the map.
    const QHash<QString, QWidget *> fields{
        {QStringLiteral("operno"), edtNo}, {QStringLiteral("opername"), edtName}, {QStringLiteral("pwd"), edtPwd}};
    bool added = false;
    CoreCall(this, [&] {
        added = CheckedRun(
                    this,
                    [&](const Answers &) {
                        return OperatorData::Add(edtNo->text(), edtName->text(), edtPwd->text(), edtPwd1->text());
                    },
                    fields)
                    .ok();
    });
    // On failure the entries stay as typed so they can be corrected.
    if (!added)
        return;
    // Ready for the next operator.
    for (QLineEdit *e : {edtNo, edtName, edtPwd, edtPwd1})
        e->clear();
    edtNo->setFocus(Qt::OtherFocusReason);
}
