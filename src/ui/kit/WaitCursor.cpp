/*
 * Sets the wait cursor when built and restores it once, by release() or destruction.
 */
#include "WaitCursor.h"

#include <QApplication>

WaitCursor::WaitCursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor()
{
    release();
}

void WaitCursor::release()
{
    if (m_on)
        QApplication::restoreOverrideCursor();
    m_on = false;
}
