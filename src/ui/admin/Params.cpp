/*
 * Edits one setting, the name of the business using the program, on a single tab. The name is
 * loaded with ShopName::Load when the dialog is created. 保存 writes it with ShopName::Save and
 * shows a confirmation only when that call completed. 退出 closes without saving, and a text that
 * has not been saved is lost.
 */
#include "Params.h"

#include "CoreCall.h"
#include "KeyPreview.h"
#include "Messages.h"
#include "ScreenRegistry.h"
#include "ShopName.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

JXC_REGISTER_SCREEN(TfrmParams);

TfrmParams::TfrmParams(QWidget *parent) : TfrmModalBase(parent)
{
    setObjectName(QStringLiteral("frmParams"));
    setWindowTitle(QStringLiteral("参数设置"));

    pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("pages"));
    auto *basic = new QWidget;
    basic->setObjectName(QStringLiteral("tabBasic"));
    auto *row = new QHBoxLayout(basic);
    row->setContentsMargins(20, 24, 20, 24);
    row->addWidget(new QLabel(QStringLiteral("使用单位名称"), basic));
    edtDw = new QLineEdit(basic);
    edtDw->setObjectName(QStringLiteral("edtDw"));
    edtDw->setMinimumWidth(300);
    // The name may hold up to 100 characters.
    edtDw->setMaxLength(100);
    row->addWidget(edtDw, 1);
    pages->addTab(basic, QStringLiteral("基本参数"));

    btnSave = new QPushButton(QStringLiteral("保存"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnClose = new QPushButton(QStringLiteral("退出"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnClose);

    auto *v = new QVBoxLayout(this);
    v->addWidget(pages);
    v->addLayout(buttons);

    connect(btnSave, &QPushButton::clicked, this, &TfrmParams::btnSaveClick);
    connect(btnClose, &QPushButton::clicked, this, &TfrmParams::btnCloseClick);
    // With auto-default off, neither button becomes the default, so Enter does not press 保存 on its
    // own.
    btnSave->setAutoDefault(false);
    btnClose->setAutoDefault(false);
    keyPreview()->setEnterMovesOn(true);
    keyPreview()->setCancelButton(btnClose);

    // FormCreate
    pages->setCurrentIndex(0);
    // When the load does not complete, the box stays empty.
    CoreCall(this, [&] { edtDw->setText(ShopName::Load()); });
}

void TfrmParams::btnSaveClick()
{
    if (CoreCall(
            this, [&] { ShopName::Save(edtDw->text()); }, QStringLiteral("保存失败")))
        Msg::Info(QStringLiteral("参数已保存"), this);
}

void TfrmParams::btnCloseClick()
{
    reject();
}
