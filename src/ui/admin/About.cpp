/*
 * Builds the modal about dialog once, in the constructor: a scaled picture, a rich-text label with
 * the program's name, edition, version and features, and a right-aligned OK button that accepts
 * the dialog. Nothing is read or written after construction.
 */
#include "About.h"

#include "Icons.h"
#include "ScreenRegistry.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

JXC_REGISTER_SCREEN(TfrmAbout);

TfrmAbout::TfrmAbout(QWidget *parent) : TfrmModalBase(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("关于..."));

    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("imgAbout"));
    // The picture is asked for at 420 by 110 pixels.
    picture->setPixmap(Icons::AboutPicture(QSize(420, 110)));
    auto *text = new QLabel(this);
    text->setObjectName(QStringLiteral("lblAbout"));
    text->setText(QStringLiteral("<p><b>Tesmira进销存管理系统</b>　商贸零售版</p>"
                                 "<p>版本 V9.1.2（Build 20141012）</p>"
                                 "<p>采购进货、库存盘点、前台零售、会员积分、成本与利润分析。</p>"));
    text->setWordWrap(true);
    // The side margins of 16 line the text up with the button row, which gets the same margin on
    // its right.
    text->setContentsMargins(16, 6, 16, 0);
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("btnOk"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    auto *v = new QVBoxLayout(this);
    // Only a bottom margin, so the picture reaches the dialog's edges while the text and buttons
    // bring their own side margins.
    v->setContentsMargins(0, 0, 0, 12);
    v->addWidget(picture);
    v->addWidget(text);
    buttons->setContentsMargins(0, 0, 16, 0);
    v->addLayout(buttons);
}
