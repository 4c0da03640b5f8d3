#pragma once
// A till's statements on a server never wait longer than a set time: a server that is
// stopped, frozen or unplugged still lets its kernel answer the network, so neither libpq nor
// keepalives notice it. While a statement runs, a watchdog holds its connection's socket; when
// the time runs out the socket is shut, the statement fails at once and the connection counts
// as lost (Dialect::connectionLost).

#include <QSqlDatabase>

namespace Deadline {

// The longest a statement on a server may take, in milliseconds; 0 (the default): no limit.
void setLimitMs(int ms);
int limitMs(); // of this thread

// Another limit for this thread while it lives (a long read that moves a whole table).
class ScopedLimit {
public:
    explicit ScopedLimit(int ms);
    ~ScopedLimit();
    ScopedLimit(const ScopedLimit &) = delete;
    ScopedLimit &operator=(const ScopedLimit &) = delete;

private:
    int m_previous;
};

// The text of a statement given up by the watchdog.
QString timeoutText();

// Arms the watchdog for one statement on `db` (nothing for a file, or with no limit set).
class Guard {
public:
    explicit Guard(const QSqlDatabase &db);
    ~Guard();
    Guard(const Guard &) = delete;
    Guard &operator=(const Guard &) = delete;
    // The time ran out and the socket was shut.
    bool fired() const;

private:
    quint64 m_id = 0;
};

} // namespace Deadline
