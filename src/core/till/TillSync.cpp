#include "TillSync.h"

#include "Deadline.h"
#include "Dialect.h"
#include "MainDM.h"
#include "Sql.h"
#include "TillCache.h"
#include "TillLink.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QThread>
#include <QTimer>

namespace {

const QString kServer = QStringLiteral("till-sync-server");
const QString kCache = QStringLiteral("till-sync-cache");
constexpr int kTickMs = 2000;          // how often the server is asked while sales wait
constexpr int kRefreshMs = 60 * 1000;  // how often the copy is brought level otherwise
constexpr int kStatementMs = 3000;     // a hand-over's statement, as the till's own
constexpr int kRefreshLimitMs = 15000; // a refresh may move a whole table

// Lives in the worker thread: every connection it uses is made there.
class Worker : public QObject {
public:
    Worker(const QString &location, const QString &tillId, TillSync *owner)
        : m_location(location), m_tillId(tillId), m_owner(owner)
    {
    }
    ~Worker() override
    {
        TdmMain::Close(kServer);
        TdmMain::Close(kCache);
    }

    void begin()
    {
        m_timer = new QTimer(this);
        connect(m_timer, &QTimer::timeout, this, [this] { tick(); });
        m_timer->start(kTickMs);
        m_sinceRefresh.start();
        tick();
    }

private:
    bool serverOpen()
    {
        const QSqlDatabase d = QSqlDatabase::database(kServer, false);
        if (d.isValid() && d.isOpen() && !Dialect::connectionLost(d))
            return true;
        TdmMain::Close(kServer);
        Deadline::ScopedLimit limit(kStatementMs);
        if (!TdmMain::Open(m_location, kServer).isEmpty()) {
            TdmMain::Close(kServer);
            return false;
        }
        return true;
    }

    void tick()
    {
        TillSync::Status s;
        try {
            if (!QSqlDatabase::contains(kCache) && !TillCache::Open(m_tillId, kCache).isEmpty())
                return;
            int waiting = 0;
            {
                TdmMain::UseConnection cache(kCache);
                waiting = TillCache::Waiting();
            }
            const bool refreshDue = m_sinceRefresh.elapsed() >= kRefreshMs;
            // The server is asked every time (one round trip on this thread's own connection), so
            // the till goes back online only on a server that answered just now.
            if (serverOpen()) {
                {
                    TdmMain::UseConnection server(kServer);
                    Deadline::ScopedLimit limit(kStatementMs);
                    SqlQuery::scalar(QStringLiteral("select 1"));
                }
                s.serverUp = true;
                bool handed = false;
                if (waiting > 0) {
                    Deadline::ScopedLimit limit(kStatementMs);
                    const TillLink::HandOverResult r = TillLink::HandOver(kServer, kCache);
                    handed = r.handed > 0;
                    s.serverUp = !r.serverAway;
                    s.why = r.why;
                }
                if (s.serverUp && (handed || refreshDue)) {
                    Deadline::ScopedLimit limit(kRefreshLimitMs);
                    TillCache::Refresh(kServer, kCache);
                    m_sinceRefresh.restart();
                }
            }
        } catch (const DbError &e) {
            s.serverUp = false;
            s.why = e.message();
        }
        try {
            TdmMain::UseConnection cache(kCache);
            s.waiting = TillCache::Waiting();
            s.refused = TillCache::Refused();
            s.copyTime = TillCache::RefreshedAt(kCache);
        } catch (const DbError &) {
        }
        emit m_owner->status(s);
    }

    QString m_location, m_tillId;
    TillSync *m_owner;
    QTimer *m_timer = nullptr;
    QElapsedTimer m_sinceRefresh;
};

} // namespace

static TillSync *s_running = nullptr;

TillSync *TillSync::running()
{
    return s_running;
}

TillSync::TillSync(const QString &location, const QString &tillId, QObject *parent) : QObject(parent)
{
    s_running = this;
    qRegisterMetaType<TillSync::Status>();
    m_thread = new QThread;
    auto *worker = new Worker(location, tillId, this);
    worker->moveToThread(m_thread);
    connect(m_thread, &QThread::started, worker, [worker] { worker->begin(); });
    // Deleted in its own thread as that ends, with its connections.
    connect(m_thread, &QThread::finished, worker, [worker] { delete worker; }, Qt::DirectConnection);
    m_thread->start();
}

TillSync::~TillSync()
{
    if (s_running == this)
        s_running = nullptr;
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}
