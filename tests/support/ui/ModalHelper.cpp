#include "ModalHelper.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Closes a modal window so that the exec() waiting on it returns.
void closeModal(QWidget *w)
{
    if (auto *d = qobject_cast<QDialog *>(w))
        d->reject();
    else
        w->close();
}

} // namespace

bool RunOnNextModal(const QMetaObject &type, const std::function<void()> &open,
                    const std::function<void(QWidget *)> &act, int withinMs, const std::source_location &where)
{
    // A modal window already up when `open` starts (the test's own dialog) is not the one awaited.
    const QPointer<QWidget> before = QApplication::activeModalWidget();
    const QDeadlineTimer deadline(withinMs);
    bool acted = false;
    QString stray;

    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || w == before)
            return;
        if (type.cast(w)) {
            poll.stop();
            acted = true;
            const QPointer<QWidget> d = w;
            act(w);
            if (d && d->isVisible())
                closeModal(d);
        } else if (deadline.hasExpired()) {
            stray = QString::fromLatin1(w->metaObject()->className());
            closeModal(w);
        }
    });
    poll.start();
    open();
    // A dialog shown without exec() may come once `open` has returned.
    if (!acted)
        (void)QTest::qWaitFor([&] { return acted; }, int(qMax<qint64>(0, deadline.remainingTime())));
    poll.stop();
    if (!acted) {
        QString message =
            QStringLiteral("no %1 dialog opened within %2 ms").arg(QString::fromLatin1(type.className())).arg(withinMs);
        if (!stray.isEmpty())
            message += QStringLiteral(" (a %1 came instead and was closed)").arg(stray);
        QTest::qFail(qPrintable(message), where.file_name(), int(where.line()));
    }
    return acted;
}

CancelOnProgress::CancelOnProgress() : m_timer(new QTimer)
{
    m_timer->setInterval(0); // at every look at the events, so even short work is caught
    QObject::connect(m_timer, &QTimer::timeout, [this] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *progress = qobject_cast<QProgressDialog *>(w);
            if (!progress || !progress->isVisible() || progress->wasCanceled())
                continue;
            if (auto *cancel = progress->findChild<QPushButton *>(QStringLiteral("btnCancel"))) {
                cancel->click();
                ++m_presses;
            }
        }
    });
    m_timer->start();
}

CancelOnProgress::~CancelOnProgress()
{
    delete m_timer;
}
