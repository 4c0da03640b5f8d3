#pragma once
// A user's hands in screen tests: typing, pressing, showing a window active.

#include <QLineEdit>
#include <QTest>
#include <QWidget>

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

// Shows a window and makes it the active one, so that focus moves as it does for a user.
inline bool ShowActive(QWidget &w)
{
    w.show();
    w.activateWindow();
    return QTest::qWaitForWindowActive(&w);
}
