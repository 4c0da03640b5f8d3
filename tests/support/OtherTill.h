#pragma once
// Another till (or another back-office editor) on the same shop, on a connection of its own in a
// thread of its own. It runs its statements in one write transaction and keeps that transaction
// open, its locks held, while the test's own connection starts a change that needs them; it
// commits once that change waits for its locks (on a server, where the wait can be seen; a file's
// waiting writer cannot be seen, so there after a moment). Both meet exactly where two tills
// working at the same moment would.

#include "Dialect.h"
#include "ShopLocation.h"

#include <QElapsedTimer>
#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QThread>
#include <QVariantMap>
#include <future>
#include <thread>

class OtherTill {
public:
    struct Statement {
        QString sql;
        QVariantMap params = {};
    };

    OtherTill(const QString &location, const QList<Statement> &statements)
    {
        m_thread = std::thread([this, location, statements] { run(location, statements); });
    }
    ~OtherTill() { finish(); }
    OtherTill(const OtherTill &) = delete;
    OtherTill &operator=(const OtherTill &) = delete;

    // Waits until the other transaction has run its statements and holds their locks: its
    // failure, empty when it got there.
    QString ready() { return m_ready.get_future().get(); }
    // Waits until it has committed: its failure, empty when it committed.
    QString finish()
    {
        if (m_thread.joinable())
            m_thread.join();
        return m_error;
    }

private:
    void run(const QString &location, const QList<Statement> &statements)
    {
        const QString name = QStringLiteral("concurrent-till");
        bool readyTold = false;
        auto fail = [&](const QString &why) {
            m_error = why;
            if (!readyTold)
                m_ready.set_value(why);
            readyTold = true;
        };
        {
            const ShopLocation loc = ShopLocation::Parse(location);
            QSqlDatabase db =
                loc.postgres ? loc.addConnection(name) : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            if (!loc.postgres) {
                db.setDatabaseName(loc.path);
                db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
            }
            if (!db.open()) {
                fail(db.lastError().text());
            } else {
                QSqlQuery q(db);
                bool ok = q.exec(Dialect::beginWrite(db));
                for (int i = 0; ok && i < statements.size(); ++i) {
                    ok = q.prepare(statements[i].sql);
                    for (auto it = statements[i].params.cbegin(); ok && it != statements[i].params.cend(); ++it)
                        q.bindValue(it.key(), it.value());
                    ok = ok && q.exec();
                }
                if (!ok) {
                    fail(q.lastError().text());
                } else {
                    m_ready.set_value(QString());
                    readyTold = true;
                    waitForTheOther(db, loc.postgres);
                    if (!q.exec(QStringLiteral("commit")))
                        fail(q.lastError().text());
                }
                q.finish();
                db.close();
            }
        }
        QSqlDatabase::removeDatabase(name);
    }

    // Until another connection of the shop waits for a lock (at most a few seconds).
    static void waitForTheOther(const QSqlDatabase &db, bool server)
    {
        if (!server) {
            QThread::msleep(400);
            return;
        }
        QSqlQuery w(db);
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 4000) {
            if (w.exec(QStringLiteral("select count(*) from pg_stat_activity where datname=current_database()"
                                      " and wait_event_type='Lock' and pid<>pg_backend_pid()")) &&
                w.next() && w.value(0).toInt() > 0)
                break;
            QThread::msleep(20);
        }
        QThread::msleep(50); // the waiting statement is inside its wait for good
    }

    std::thread m_thread;
    std::promise<QString> m_ready;
    QString m_error;
};
