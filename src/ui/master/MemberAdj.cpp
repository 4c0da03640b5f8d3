/*
 * A dialog for one points adjustment: it shows the member's current points, takes an adjustment in
 * edtScore and a remark from an editable list, and returns OK only once
 * MemberData::CheckAdjustment accepts the value. The caller sets the shown points through
 * setCurrentPoints before running it and reads value() and remark() after it was accepted; nothing
 * here stores the adjustment. The button and F2 both go through btnOkClick, while the close button
 * and Esc reject.
 */
#include "MemberAdj.h"

#include "DisplayFormat.h"
#include "KeyPreview.h"
#include "MasterScreen.h"
#include "MemberData.h"
#include "NumberEdit.h"
#include "ScreenRegistry.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

JXC_REGISTER_SCREEN(TfrmMemberAdj);

TfrmMemberAdj::TfrmMemberAdj(QWidget *parent) : TfrmModalBase(parent)
{
    setObjectName(QStringLiteral("frmMemberAdj"));
    setWindowTitle(QStringLiteral("积分调整"));

    lblScore = new QLabel(this);
    lblScore->setObjectName(QStringLiteral("lblScore"));
    edtScore = new NumberEdit(4, this);
    edtScore->setObjectName(QStringLiteral("edtScore"));
    edtScore->setValue(0);
    cboMm = new QComboBox(this);
    cboMm->setObjectName(QStringLiteral("cboMm"));
    cboMm->setEditable(true);
    // The remark list is editable, so the text typed in may be one that is not offered; remark()
    // returns whatever the box shows.
    cboMm->addItems(MemberData::AdjustRemarks());
    cboMm->setCurrentIndex(0);
    for (QWidget *w : {static_cast<QWidget *>(edtScore), static_cast<QWidget *>(cboMm)})
        w->setMinimumWidth(220);

    auto *form = new QGridLayout;
    form->setVerticalSpacing(10);
    form->addWidget(new QLabel(QStringLiteral("当前积分："), this), 0, 0);
    form->addWidget(lblScore, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("调整积分："), this), 1, 0);
    form->addWidget(edtScore, 1, 1);
    form->addWidget(new QLabel(QStringLiteral("调整备注："), this), 2, 0);
    form->addWidget(cboMm, 2, 1);

    btnOk = new QPushButton(QStringLiteral("确定(F2)"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnClose = new QPushButton(QStringLiteral("关闭ESC"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton *b : {btnOk, btnClose}) {
        // Without auto-default, Enter presses no button and moves to the next field, as the key
        // preview below sets.
        b->setAutoDefault(false);
        b->setMinimumWidth(90);
        buttons->addWidget(b);
    }
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(20, 18, 20, 12);
    v->addLayout(form);
    v->addSpacing(8);
    v->addLayout(buttons);
    setTabOrder(edtScore, cboMm);
    setTabOrder(cboMm, btnOk);
    setTabOrder(btnOk, btnClose);

    connect(btnOk, &QPushButton::clicked, this, &TfrmMemberAdj::btnOkClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    keyPreview()->setEnterMovesOn(true);
    keyPreview()->setCancelButton(btnClose);
    edtScore->setFocus();
    edtScore->selectAll();
}

void TfrmMemberAdj::setCurrentPoints(double points)
{
    // The pattern "0.####" allows up to four decimals.
    lblScore->setText(DisplayFormat::Number(points, QStringLiteral("0.####")));
}

double TfrmMemberAdj::value() const
{
    return edtScore->value();
}

QString TfrmMemberAdj::remark() const
{
    return cboMm->currentText();
}

bool TfrmMemberAdj::FormKeyDown(QKeyEvent *event)
{
    // Other keys return false, so they are handled as usual.
    if (event->key() != Qt::Key_F2)
        return false;
    btnOk->click();
    return true;
}

void TfrmMemberAdj::btnOkClick()
{
    btnOk->setFocus(); // a value being typed reaches its field
    // An adjustment the check refuses is explained to the user, and the dialog stays open.
    const CheckResult r = MemberData::CheckAdjustment(value());
    if (!r.ok()) {
        ShowRefusal(this, r);
        // The score is selected again, so the next typing replaces the refused value.
        edtScore->setFocus();
        edtScore->selectAll();
        return;
    }
    accept();
}
