#include "ModalBase.h"

#include "KeyPreview.h"
#include "ScreenLook.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLayout>
#include <QPushButton>
#include <QScreen>

TfrmModalBase::TfrmModalBase(QWidget *parent) : QDialog(parent), m_keys(new KeyPreview(this))
{
    ApplyDialogLook(this);
    m_keys->setHandler([this](QKeyEvent *e) { return FormKeyDown(e); });
}

void TfrmModalBase::ApplyDialogLook(QDialog *d)
{
    d->setFont(ScreenFont());
    d->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                      Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    d->setSizeGripEnabled(false);
}

void TfrmModalBase::CentreWindow(QWidget *w)
{
    QWidget *over = w->parentWidget() ? w->parentWidget()->window() : nullptr;
    QRect area;
    if (over && over->isVisible())
        area = over->frameGeometry();
    else if (QScreen *s = QGuiApplication::primaryScreen())
        area = s->availableGeometry();
    if (area.isValid())
        w->move(area.center() - w->rect().center());
}

void TfrmModalBase::showEvent(QShowEvent *e)
{
    if (!m_centred) {
        // Fixed border: the size the layout asks for, once.
        if (layout()) {
            layout()->setSizeConstraint(QLayout::SetFixedSize);
            adjustSize();
        } else
            setFixedSize(size());
        CentreWindow(this);
        m_centred = true;
    }
    QDialog::showEvent(e);
}

QHBoxLayout *TfrmModalBase::yesCancelBar(QPushButton *&yes, const QString &yesText, QPushButton *&cancel,
                                         const QString &cancelText, bool yesIsDefault)
{
    yes = new QPushButton(yesText, this);
    yes->setObjectName(QStringLiteral("btnYes"));
    cancel = new QPushButton(cancelText, this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    if (yesIsDefault) {
        yes->setDefault(true);
    } else {
        yes->setAutoDefault(false);
        cancel->setAutoDefault(false);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(yes);
    buttons->addWidget(cancel);
    return buttons;
}
