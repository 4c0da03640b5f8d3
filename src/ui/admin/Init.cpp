/*
 * Lets the user choose which master data to delete along with all documents, then runs
 * InitData::Run through CheckedRun so that Run can put its questions before anything is removed.
 * The boxes are read into an InitData::Choice on each click. The documents box is fixed as ticked
 * and disabled, and it is never read. The success message appears only when the run returns an ok
 * result.
 */
#include "Init.h"

#include "CheckedRun.h"
#include "CoreCall.h"
#include "InitData.h"
#include "KeyPreview.h"
#include "Messages.h"
#include "ScreenRegistry.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

JXC_REGISTER_SCREEN(TfrmInit);

TfrmInit::TfrmInit(QWidget *parent) : TfrmModalBase(parent)
{
    setObjectName(QStringLiteral("frmInit"));
    setWindowTitle(QStringLiteral("数据初始化"));

    auto *box = new QGroupBox(QStringLiteral("请选择删除项目"), this);
    // The pointer is taken by reference, so the lambda both creates the box and stores it in the
    // member.
    auto check = [box](QCheckBox *&c, const char *name, const char *caption) {
        c = new QCheckBox(QString::fromUtf8(caption), box);
        c->setObjectName(QLatin1String(name));
    };
    check(chkBrand, "chkBrand", "品牌信息");
    check(chkSeller, "chkSeller", "厂商档案");
    check(chkGoods, "chkGoods", "商品目录");
    check(chkMember, "chkMember", "会员信息");
    check(chkOper, "chkOper", "操作员信息");
    check(chkDj, "chkDj", "所有单据");
    // The documents always go; the box only says so.
    chkDj->setChecked(true);
    chkDj->setEnabled(false);
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(24, 16, 24, 16);
    grid->setHorizontalSpacing(40);
    const QList<QCheckBox *> boxes{chkBrand, chkSeller, chkGoods, chkMember, chkOper, chkDj};
    // Two boxes per row in creation order: indexes 0 and 1 go to row 0, and indexes 4 and 5
    // (operators, documents) go to row 2.
    for (int i = 0; i < boxes.size(); ++i)
        grid->addWidget(boxes[i], i / 2, i % 2);

    btnDel = new QPushButton(QStringLiteral("删除"), this);
    btnDel->setObjectName(QStringLiteral("btnDel"));
    btnClose = new QPushButton(QStringLiteral("退出"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    // With auto-default off, neither button becomes the default one, so Enter does not press 删除.
    btnDel->setAutoDefault(false);
    btnClose->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnDel);
    buttons->addWidget(btnClose);
    auto *v = new QVBoxLayout(this);
    v->addWidget(box);
    v->addLayout(buttons);

    connect(btnDel, &QPushButton::clicked, this, &TfrmInit::btnDelClick);
    connect(btnClose, &QPushButton::clicked, this, &TfrmInit::btnCloseClick);
    keyPreview()->setCancelButton(btnClose);
}

void TfrmInit::btnDelClick()
{
    // chkDj is not read; only the five optional boxes go into the choice.
    InitData::Choice c;
    c.brand = chkBrand->isChecked();
    c.seller = chkSeller->isChecked();
    c.goods = chkGoods->isChecked();
    c.member = chkMember->isChecked();
    c.oper = chkOper->isChecked();
    bool done = false;
    // done stays false when CoreCall does not complete or when CheckedRun's result is not ok.
    CoreCall(this, [&] { done = CheckedRun(this, [&](const Answers &yes) { return InitData::Run(c, yes); }).ok(); });
    if (done)
        Msg::Show(QStringLiteral("成功"), QStringLiteral("删除成功"), MsgIcon::Information, this);
}

void TfrmInit::btnCloseClick()
{
    reject();
}
