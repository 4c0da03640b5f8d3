/*
 * Attaches a helper object, owned by the screen, that listens both to ChangeNotice and to the
 * screen's own events. A notice naming a watched table while the screen is hidden sets a stale
 * flag. The next Show event clears the flag and runs the refresh.
 */
#include "ChangeFollow.h"

#include "ChangeNotice.h"

#include <QEvent>
#include <QWidget>

namespace {

class ChangeFollower : public QObject {
public:
    ChangeFollower(QWidget *screen, const QStringList &tables, std::function<void()> refresh)
        : QObject(screen), m_screen(screen), m_tables(tables), m_refresh(std::move(refresh))
    {
        connect(&ChangeNotice::instance(), &ChangeNotice::changed, this, [this](const QStringList &changed) {
            if (m_screen->isVisible())
                return;
            for (const QString &t : changed)
                if (m_tables.contains(t, Qt::CaseInsensitive))
                    m_stale = true;
        });
        screen->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_screen && event->type() == QEvent::Show && m_stale) {
            // Cleared first, so one refresh answers any number of notices gathered while the
            // screen was hidden.
            m_stale = false;
            m_refresh();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *m_screen;
    QStringList m_tables;
    std::function<void()> m_refresh;
    bool m_stale = false;
};

} // namespace

void FollowChanges(QWidget *screen, const QStringList &tables, std::function<void()> refresh)
{
    new ChangeFollower(screen, tables, std::move(refresh));
}
