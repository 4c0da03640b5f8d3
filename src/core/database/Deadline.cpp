/*
 * Puts a time limit on statements run on a PostgreSQL connection. A Guard reads the thread's
 * limit, finds the libpq socket and registers it with one detached watchdog thread. When the
 * deadline passes first, the watchdog shuts the socket down, so the blocked statement fails.
 * Guard's destructor disarms under the same mutex that the watchdog shuts under, and ScopedLimit
 * overrides the program-wide limit for one thread.
 */
#include "Deadline.h"

#include <QSqlDriver>
#include <QVariant>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <sys/socket.h>
#include <thread>

#include <libpq-fe.h>

namespace Deadline {

namespace {

using Clock = std::chrono::steady_clock;

std::atomic<int> s_limitMs{0};
// -1 means there is no override, so ScopedLimit(0) can switch the limit off for one thread even
// when the program sets one.
thread_local int t_limitMs = -1; // -1: the program's

struct Armed {
    int fd = -1;
    Clock::time_point until;
};

// One thread for the whole program watches every armed statement; it shuts a socket only
// while its guard is armed (under the lock), so a socket closed and reused is never touched.
class Watchdog {
public:
    static Watchdog &instance()
    {
        // Never deleted, so the detached thread never runs on a destroyed object.
        static Watchdog *w = new Watchdog; // lives as long as the program; its thread is detached
        return *w;
    }

    quint64 arm(int fd, Clock::time_point until)
    {
        std::lock_guard lock(m_mutex);
        // Ids start at 1, which leaves 0 to mean an unarmed Guard.
        const quint64 id = ++m_next;
        m_armed[id] = Armed{fd, until};
        m_wake.notify_one();
        return id;
    }

    bool disarm(quint64 id)
    {
        std::lock_guard lock(m_mutex);
        m_armed.erase(id);
        // Clearing the fired mark here keeps m_fired from growing.
        return m_fired.erase(id) > 0;
    }

    bool fired(quint64 id)
    {
        std::lock_guard lock(m_mutex);
        return m_fired.count(id) > 0;
    }

private:
    Watchdog()
    {
        std::thread([this] { run(); }).detach();
    }

    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            if (m_armed.empty()) {
                m_wake.wait(lock);
                continue;
            }
            auto first = m_armed.begin();
            for (auto it = m_armed.begin(); it != m_armed.end(); ++it)
                if (it->second.until < first->second.until)
                    first = it;
            if (Clock::now() < first->second.until) {
                // Wakes at the deadline, or earlier when arm adds an entry that may be sooner; the
                // loop then scans again.
                m_wake.wait_until(lock, first->second.until);
                continue;
            }
            ::shutdown(first->second.fd, SHUT_RDWR);
            m_fired.insert(first->first);
            m_armed.erase(first);
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::map<quint64, Armed> m_armed;
    std::set<quint64> m_fired;
    quint64 m_next = 0;
};

int serverSocket(const QSqlDatabase &db)
{
    if (!db.isValid() || !db.isOpen() || db.driverName() != QLatin1String("QPSQL") || !db.driver())
        return -1;
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "pg_conn*") != 0)
        return -1;
    PGconn *raw = *static_cast<PGconn *const *>(handle.constData());
    return raw ? PQsocket(raw) : -1;
}

} // namespace

void setLimitMs(int ms)
{
    s_limitMs = ms < 0 ? 0 : ms;
}

int limitMs()
{
    return t_limitMs >= 0 ? t_limitMs : s_limitMs.load();
}

ScopedLimit::ScopedLimit(int ms) : m_previous(t_limitMs)
{
    t_limitMs = ms < 0 ? 0 : ms;
}

ScopedLimit::~ScopedLimit()
{
    t_limitMs = m_previous;
}

QString timeoutText()
{
    return QStringLiteral("服务器无响应");
}

Guard::Guard(const QSqlDatabase &db)
{
    const int ms = limitMs();
    if (ms <= 0)
        return;
    const int fd = serverSocket(db);
    if (fd < 0)
        return;
    // For example, a 3000 ms limit arms a deadline three seconds from now.
    m_id = Watchdog::instance().arm(fd, Clock::now() + std::chrono::milliseconds(ms));
}

Guard::~Guard()
{
    if (m_id)
        Watchdog::instance().disarm(m_id);
}

bool Guard::fired() const
{
    return m_id && Watchdog::instance().fired(m_id);
}

} // namespace Deadline
