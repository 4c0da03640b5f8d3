/*
 * Base of the dialogs. The constructor applies the shared look and routes previewed keys to
 * FormKeyDown. The first showEvent fixes the size and centres the dialog once. done closes the
 * dialog and then, on the next event loop pass, gives the keyboard back to the window the dialog
 * was opened over.
 */
#include "ModalBase.h"

#include "KeyPreview.h"
#include "ScreenLook.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLayout>
#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

TfrmModalBase::TfrmModalBase(QWidget *parent) : QDialog(parent), m_keys(new KeyPreview(this))
{
    ApplyDialogLook(this);
    m_keys->setHandler([this](QKeyEvent *e) { return FormKeyDown(e); });
}

void TfrmModalBase::ApplyDialogLook(QDialog *d)
{
    d->setFont(ScreenFont());
    // Title bar with only the system menu and close button: no minimise or maximise.
    d->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                      Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    d->setSizeGripEnabled(false);
}

void TfrmModalBase::CentreWindow(QWidget *w)
{
    // Centres over the parent's top-level window when it is shown; otherwise uses the primary
    // screen's free area; with neither, the window stays where it is.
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
    // Only on the first show, so showing the dialog again does not resize or move it.
    if (!m_centred) {
        // Fixed border: the size the layout asks for, once.
        if (layout()) {
            // The dialog keeps to its layout's size hint and cannot be resized.
            layout()->setSizeConstraint(QLayout::SetFixedSize);
            adjustSize();
        } else
            setFixedSize(size());
        CentreWindow(this);
        m_centred = true;
    }
    QDialog::showEvent(e);
}

void TfrmModalBase::done(int r)
{
    // Taken before QDialog::done; QPointer turns them null if either widget is destroyed before
    // the deferred call runs.
    QPointer<QWidget> owner = parentWidget() ? parentWidget()->window() : nullptr;
    QPointer<QWidget> focus = parentWidget() ? parentWidget()->focusWidget() : nullptr;
    QDialog::done(r);
    if (!owner)
        return;
    // Deferred with the owner as context, so the call is dropped if the owner is destroyed first.
    QTimer::singleShot(0, owner, [owner, focus] {
        // Only while the owner is still shown, and no other window took the keyboard meanwhile.
        if (!owner || !owner->isVisible())
            return;
        QWidget *active = QApplication::activeWindow();
        if (active && active != owner && active->isVisible())
            return;
        owner->activateWindow();
        // Focus is restored only when no widget has it, so it never takes focus from a control
        // that already has it.
        if (focus && focus->isVisible() && focus->window() == owner && !QApplication::focusWidget())
            focus->setFocus();
    });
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
        // Neither button auto-default, so Enter is left to the key preview to move on instead of
        // pressing a button.
        yes->setAutoDefault(false);
        cancel->setAutoDefault(false);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(yes);
    buttons->addWidget(cancel);
    return buttons;
}
