#pragma once
// Base of the dialogs: fixed border, only the close button in the title bar, centred over
// the main window (or the screen), the shared font and key preview.

#include <QDialog>

class KeyPreview;
class QHBoxLayout;
class QKeyEvent;
class QPushButton;

class TfrmModalBase : public QDialog {
    Q_OBJECT
public:
    explicit TfrmModalBase(QWidget *parent = nullptr);

    KeyPreview *keyPreview() const { return m_keys; }

    // Centres a window over the active main window, or on its screen.
    static void CentreWindow(QWidget *w);
    // The dialog look for windows that do not derive from this class.
    static void ApplyDialogLook(QDialog *d);

protected:
    // The dialog's two buttons, "btnYes" and "btnCancel", right-aligned in a row for the
    // bottom of the dialog. `yesIsDefault`: Enter presses "btnYes" (else Enter moves on).
    QHBoxLayout *yesCancelBar(QPushButton *&yes, const QString &yesText, QPushButton *&cancel,
                              const QString &cancelText, bool yesIsDefault);
    // The dialog's own keys, before its controls; true consumes the key.
    virtual bool FormKeyDown(QKeyEvent *) { return false; }
    void showEvent(QShowEvent *e) override;
    // Gives the keyboard back to the window the dialog was opened over: when two dialogs close
    // at once (an amount dialog and the checkout behind it) no window would have it otherwise.
    void done(int r) override;

private:
    KeyPreview *m_keys;
    bool m_centred = false;
};
