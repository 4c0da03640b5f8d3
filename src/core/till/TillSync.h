#pragma once
// The till's background work, in a thread of its own with its own two connections: while sales
// wait in the outbox it asks the server every few seconds and hands them over as soon as it
// answers; it brings the till's copy level with the server at an interval and after each
// hand-over. The till's screen follows status() (in its own thread) and goes back online once
// the server answers and nothing waits.

#include <QDateTime>
#include <QObject>
#include <QString>

class QThread;

class TillSync : public QObject {
    Q_OBJECT
public:
    // `location`: the shop's server; `tillId`: the till whose file and outbox it works on.
    TillSync(const QString &location, const QString &tillId, QObject *parent = nullptr);
    ~TillSync() override;
    // The one the program runs, if any.
    static TillSync *running();

    struct Status {
        bool serverUp = false;
        int waiting = 0;
        int refused = 0;
        QDateTime copyTime;
        QString why; // the server's last failure or refusal, in the shop's words
    };

signals:
    void status(const TillSync::Status &s);

private:
    QThread *m_thread = nullptr;
};

Q_DECLARE_METATYPE(TillSync::Status)
