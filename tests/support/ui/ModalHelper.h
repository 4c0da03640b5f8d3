#pragma once
// Acts on the modal dialog a screen opens with exec(), the way a user would answer it.
//
//   OnNextModal<TfrmGoodsMdy>([&] { Press(w.btnAdd); },          // opens the dialog
//                             [](TfrmGoodsMdy *d) { ...; Press(d->btnSave); });
//
// `open` runs; once a modal dialog of class D is up, `act` runs on it, and the dialog is
// closed afterwards if `act` left it open (a failed check inside `act` never leaves a test
// hanging). Every wait is bounded: when no such dialog comes within `withinMs`, the test
// fails with a message naming the class expected, and a modal window of another class that
// came instead is closed, so exec() returns. Returns whether `act` ran.

#include <QMetaObject>
#include <QWidget>
#include <functional>
#include <source_location>

bool RunOnNextModal(const QMetaObject &type, const std::function<void()> &open,
                    const std::function<void(QWidget *)> &act, int withinMs, const std::source_location &where);

template <class D>
bool OnNextModal(const std::function<void()> &open, const std::function<void(D *)> &act, int withinMs = 5000,
                 const std::source_location &where = std::source_location::current())
{
    return RunOnNextModal(
        D::staticMetaObject, open, [&act](QWidget *w) { act(static_cast<D *>(w)); }, withinMs, where);
}

// Presses 取消 on the progress window of long work (BusyProgress with 取消) as soon as one
// shows, for as long as the returned object lives; counts the presses.
class QTimer;
class CancelOnProgress {
public:
    CancelOnProgress();
    ~CancelOnProgress();
    CancelOnProgress(const CancelOnProgress &) = delete;
    CancelOnProgress &operator=(const CancelOnProgress &) = delete;
    int presses() const { return m_presses; }

private:
    QTimer *m_timer;
    int m_presses = 0;
};
