#include "BusyProgress.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QWindow>

BusyProgress::BusyProgress(const QString &text, int maximum, QWidget *parent)
{
    m_dialog = new QProgressDialog(text, QString(), 0, maximum, parent);
    m_dialog->setObjectName(QStringLiteral("frmProgress"));
    m_dialog->setWindowTitle(QStringLiteral("请稍候"));
    m_dialog->setWindowModality(Qt::ApplicationModal);
    m_dialog->setCancelButton(nullptr);
    m_dialog->setMinimumDuration(0);
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    m_dialog->setValue(0);
    m_dialog->show();
    // A window shown just before a long step is drawn only once the window system has put it
    // on screen: wait for that (briefly), else a blank frame stands there until the step ends.
    QElapsedTimer shown;
    shown.start();
    while (m_dialog->windowHandle() && !m_dialog->windowHandle()->isExposed() && shown.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
    repaint();
}

BusyProgress::BusyProgress(const QString &text, int maximum, QWidget *parent, Cancel)
    : BusyProgress(text, maximum, parent)
{
    m_cancellable = true;
    auto *cancel = new QPushButton(QStringLiteral("取消"), m_dialog);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    m_dialog->setCancelButton(cancel);
    repaint();
}

bool BusyProgress::cancelled()
{
    if (!m_dialog || !m_cancellable)
        return false;
    if (!m_dialog->wasCanceled() && (!m_sinceRepaint.isValid() || m_sinceRepaint.elapsed() >= 100))
        repaint();
    return m_dialog->wasCanceled();
}

BusyProgress::BusyProgress(QProgressBar *bar, int maximum) : m_bar(bar)
{
    m_bar->setRange(0, maximum);
    m_bar->setValue(0);
    repaint();
}

BusyProgress::~BusyProgress()
{
    delete m_dialog;
}

void BusyProgress::setMaximum(int maximum)
{
    // Work that names its total with every step: an unchanged total neither repaints nor
    // holds back the step that follows.
    if ((m_dialog ? m_dialog->maximum() : m_bar->maximum()) == maximum)
        return;
    if (m_dialog)
        m_dialog->setMaximum(maximum);
    else
        m_bar->setMaximum(maximum);
    repaint();
}

void BusyProgress::setValue(int value)
{
    m_value = value;
    // Painting costs far more than a step of work: at most every 100 ms.
    if (m_sinceRepaint.isValid() && m_sinceRepaint.elapsed() < 100)
        return;
    if (m_dialog)
        m_dialog->setValue(value);
    else
        m_bar->setValue(value);
    repaint();
}

void BusyProgress::setText(const QString &text)
{
    if (m_dialog)
        m_dialog->setLabelText(text);
    repaint();
}

// The window is drawn again; what the user types meanwhile waits, but for 取消 of a window
// that has it (the window is modal: nothing else takes the clicks).
void BusyProgress::repaint()
{
    m_sinceRepaint.start();
    QCoreApplication::processEvents(m_cancellable ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
}
