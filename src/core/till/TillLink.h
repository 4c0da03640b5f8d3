#pragma once
// The till of a shop on a server and its own file (TillCache): whether it sells on the server or,
// while the server is away, from its own copy into the outbox; and the hand-over of the outbox
// to the server, oldest sale first, each exactly once.
//
// The sale's save asks here where it goes. While the till is offline every statement of the
// till's thread runs on its own file (TdmMain::setCurrent), so the screens read the copy.

#include "Sql.h"

#include <QDateTime>
#include <QString>
#include <functional>

namespace TillLink {

// The connection of the till's own file in the thread that sells.
QString cacheConnection();

// Starts selling with the till's own file (a shop on a server only): opens it and, when the
// server answers, brings it level. `serverUp`: the shop's connection is open. The reason when the
// file cannot be opened, else empty; with the server away the till starts offline.
QString Start(const QString &tillId, bool serverUp);
void Stop();
// Selling with a till file at all (a till of a server shop).
bool enabled();
QString tillId();

// The server is away: statements of this thread go to the till's file.
bool offline();
// Offline, or back: switches the connection of this thread. Back online, the shop's
// connection is made anew when it was lost; false (still offline) when that fails.
bool SetOffline(bool offline);

// A failed statement meant the server is away (given up by the watchdog, or the connection
// lost). Statements of the shop's own connection only.
bool ServerAway(const QString &errorCode);

// Runs `f` (reads, or a change of the sale on the screen); when the server turns out to be away,
// the till goes offline and `f` runs once more, on the till's own copy.
template <typename F>
auto OrOffline(F &&f) -> decltype(f())
{
    try {
        return f();
    } catch (const DbError &e) {
        if (!enabled() || offline() || !ServerAway(e.code()))
            throw;
        SetOffline(true);
    }
    return f();
}

// Sales waiting in the outbox (not refused), and the refused ones; of the till's file.
int Waiting();
int Refused();
// When the copy was last brought level with the server.
QDateTime CopyTime();
// The red band of a sale kept in the outbox.
QString QueuedText();

// ---- hand-over (any thread, with its own two connections) ----------------------------------
struct HandOverResult {
    int handed = 0;
    int refused = 0;       // sales newly refused by the server this time
    int waiting = 0;       // still waiting (the server went away part-way)
    bool serverAway = false;
    QString why; // the last failure in the shop's words
};
// Hands the outbox of the till's file on `cacheConnection` over to the server on
// `serverConnection`: each sale through the retail save, in the order made, taking its official
// number; it leaves the outbox only once the server has it. A sale the server refuses stays,
// marked with the reason, and the rest go on. `handed` is told each sale the server now has.
HandOverResult HandOver(const QString &serverConnection, const QString &cacheConnection,
                        const std::function<void(const QString &saleid, const QString &djno)> &handed = {});

// A refused sale in the outbox is offered again at the next hand-over (after the goods or
// member it needed were put back), or dropped for good with its copy in the till's file.
void Retry(qint64 seq);
void Drop(qint64 seq);

} // namespace TillLink
