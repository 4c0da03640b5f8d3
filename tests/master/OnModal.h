#pragma once
// Acts on the modal dialog that a screen is about to open with exec(): `act` runs once the
// dialog is shown, and the dialog is closed afterwards if `act` left it open (a failed check
// inside `act` never leaves a test hanging).

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>

template <class D>
void OnModal(std::function<void(D *)> act)
{
    QTimer::singleShot(0, [act] {
        QPointer<D> d = qobject_cast<D *>(QApplication::activeModalWidget());
        if (!d) {
            if (auto *other = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                other->done(QDialog::Rejected);
            QFAIL("the expected dialog did not open");
            return;
        }
        struct Closer {
            QPointer<D> d;
            ~Closer()
            {
                if (d && d->isVisible())
                    d->done(QDialog::Rejected);
            }
        } closer{d};
        act(d);
    });
}

// Types text into a widget key by key, Chinese characters too (QTest::keyClicks takes only
// Latin-1).
inline void Type(QWidget *w, const QString &text)
{
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

// Empties a box and types into it.
inline void Retype(QLineEdit *w, const QString &text)
{
    w->clear();
    Type(w, text);
}

// Presses a button with the mouse, as a user does.
inline void Press(QWidget *button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}
