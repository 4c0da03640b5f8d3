/*
 * Watches every key press in the application and acts only on those aimed at the form or its
 * descendants. Each press is offered first to the handler, then Esc goes to the cancel button or
 * closes a window form. Enter then clicks a focused button or moves the focus on with FocusNext,
 * unless enterKeptBy leaves it to the control. m_seen and m_seenWidget stop one press from being
 * handled again as it travels up to the parents.
 */
#include "KeyPreview.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

KeyPreview::KeyPreview(QWidget *form) : QObject(form), m_form(form)
{
    // Seen before any control of the form gets it; the filter goes with this object.
    qApp->installEventFilter(this);
}

void KeyPreview::setEnterMovesOn(bool on, bool swallow)
{
    m_enterMovesOn = on;
    m_swallow = swallow;
}

void KeyPreview::keepEnter(QWidget *w)
{
    m_keepEnter.append(w);
}

bool KeyPreview::enterKeptBy(QWidget *w) const
{
    // Walks up from w, stopping before the form itself; any button, item view or text editor on
    // the way keeps Enter.
    for (QWidget *p = w; p && p != m_form; p = p->parentWidget()) {
        if (qobject_cast<QAbstractButton *>(p) || qobject_cast<QAbstractItemView *>(p) ||
            qobject_cast<QPlainTextEdit *>(p) || qobject_cast<QTextEdit *>(p))
            return true;
        for (const QPointer<QWidget> &k : m_keepEnter)
            if (k == p)
                return true;
    }
    return false;
}

QWidget *KeyPreview::FocusNext(QWidget *form, QWidget *from)
{
    if (!form)
        return nullptr;
    QWidget *start = from ? from : form;
    // The focus chain is circular, so the walk wraps from the last control to the first and ends
    // when it comes back to start.
    for (QWidget *w = start->nextInFocusChain(); w && w != start; w = w->nextInFocusChain()) {
        if (w == form || !form->isAncestorOf(w))
            continue;
        // Skips controls that Tab would skip: no tab focus, focus handed to a proxy, disabled or
        // hidden within the form.
        if ((w->focusPolicy() & Qt::TabFocus) != Qt::TabFocus || w->focusProxy() || !w->isEnabled() ||
            !w->isVisibleTo(form))
            continue;
        w->setFocus(Qt::TabFocusReason);
        return w;
    }
    return nullptr;
}

bool KeyPreview::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyRelease)
        m_seen = nullptr; // the press before it has travelled as far as it goes
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto *w = static_cast<QWidget *>(watched);
    if (w != m_form && !m_form->isAncestorOf(w))
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    // A key the control ignores travels on to its parents: look at it only once.
    if (key == m_seen && m_seenWidget && w != m_seenWidget && w->isAncestorOf(m_seenWidget))
        return false;
    m_seen = key;
    m_seenWidget = w;
    if (m_handler && m_handler(key))
        return true;

    // The keypad modifier is ignored, so keypad Enter counts as plain, while Shift+Enter or
    // Ctrl+Esc are left alone.
    const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (key->key() == Qt::Key_Escape && plain) {
        if (m_cancel && m_cancel->isEnabled()) {
            m_cancel->click();
            return true;
        }
        if (m_escCloses && m_form->isWindow()) {
            m_form->close();
            return true;
        }
        return false;
    }
    const bool enter = (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && plain;
    if (enter && m_enterMovesOn) {
        // A focused button is clicked even though enterKeptBy would keep Enter for it.
        if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            button->click();
            return true;
        }
    }
    if (enter && m_enterMovesOn && !enterKeptBy(w)) {
        FocusNext(m_form, w);
        if (!m_swallow)
            static_cast<QObject *>(w)->event(key); // the control still sees its Enter (an edit ends its input)
        // Consumed even after re-delivery, so the press does not travel on to a default button or
        // the parents.
        return true;
    }
    return false;
}
