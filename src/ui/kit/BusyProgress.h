#pragma once
// Long work on the one user-interface thread (a cost run, a big summary): a busy cursor and
// a small modal progress window (or a progress bar of the screen) while the object lives.
// setValue() repaints now and then, so the window stays drawn without slowing the work.
//
//   BusyProgress busy(QStringLiteral("正在计算，请稍候..."), rowCount, this);
//   for (int i = 0; i < rowCount; ++i) { ...; busy.setValue(i + 1); }
//
// Work that may be stopped (printing, export) has a window with 取消 (Esc too) and asks
// cancelled() as it goes; the window then takes clicks while the work runs.

#include <QElapsedTimer>
#include <QString>

#include "WaitCursor.h"

class QProgressBar;
class QProgressDialog;
class QWidget;

class BusyProgress {
public:
    // A modal progress window over parent; maximum 0 shows a moving bar without an end.
    BusyProgress(const QString &text, int maximum = 0, QWidget *parent = nullptr);
    enum Cancel { CanCancel };
    BusyProgress(const QString &text, int maximum, QWidget *parent, Cancel);
    // The screen's own progress bar instead of a window.
    explicit BusyProgress(QProgressBar *bar, int maximum = 0);
    ~BusyProgress();
    BusyProgress(const BusyProgress &) = delete;
    BusyProgress &operator=(const BusyProgress &) = delete;

    void setMaximum(int maximum);
    void setValue(int value);
    void setText(const QString &text);
    int value() const { return m_value; }
    // 取消 was pressed (a window with 取消). Looks for the click at most every 100 ms.
    bool cancelled();

private:
    void repaint();
    WaitCursor m_wait;
    QProgressDialog *m_dialog = nullptr;
    QProgressBar *m_bar = nullptr;
    int m_value = 0;
    QElapsedTimer m_sinceRepaint;
    bool m_cancellable = false;
};
