#pragma once
// A screen sees every key before its controls. Attach one to a window or a page screen:
//
//   auto *keys = new KeyPreview(this);
//   keys->setEnterMovesOn(true);           // Enter moves to the next control in tab order
//   keys->setCancelButton(btnCancel);      // Esc presses it
//   keys->setHandler([this](QKeyEvent *e) { return FormKeyDown(e); }); // own keys first
//
// Only keys for the form itself and the controls inside it (same window) are seen.

#include <QAbstractButton>
#include <QObject>
#include <QPointer>
#include <functional>

class QKeyEvent;
class QWidget;

class KeyPreview : public QObject {
    Q_OBJECT
public:
    explicit KeyPreview(QWidget *form);

    // The form's own keys, asked first; true consumes the key.
    void setHandler(std::function<bool(QKeyEvent *)> handler) { m_handler = std::move(handler); }

    // Enter (or keypad Enter) in a control moves the focus to the next control in tab order,
    // from the last back to the first. Afterwards the key still reaches the control it was
    // typed in (it never presses a dialog's default button), unless `swallow`.
    // On a button, Enter presses the button. Grids and multi-line boxes keep their Enter.
    void setEnterMovesOn(bool on, bool swallow = false);
    // Esc presses this button.
    void setCancelButton(QAbstractButton *button) { m_cancel = button; }
    // Esc closes the form when it is a window (dialogs without a cancel button).
    void setEscCloses(bool on) { m_escCloses = on; }
    // Enter inside `w` (and its children) is left to `w`.
    void keepEnter(QWidget *w);

    // Moves the focus from `from` to the next control of `form` that takes the Tab key,
    // wrapping around; returns the control focused (nullptr when there is none).
    static QWidget *FocusNext(QWidget *form, QWidget *from);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool enterKeptBy(QWidget *w) const;

    QWidget *m_form;
    std::function<bool(QKeyEvent *)> m_handler;
    bool m_enterMovesOn = false;
    bool m_swallow = false;
    bool m_escCloses = false;
    QPointer<QAbstractButton> m_cancel;
    QList<QPointer<QWidget>> m_keepEnter;
    const QEvent *m_seen = nullptr;
    QPointer<QWidget> m_seenWidget;
};
