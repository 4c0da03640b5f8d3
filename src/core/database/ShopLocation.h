#pragma once
// Where a shop's database lives: a SQLite file (one computer) or a database on a PostgreSQL
// server (several tills), written as libpq's URI:
//   postgresql://user@host:port/dbname            (TCP)
//   postgresql://user@/dbname?host=/run/postgresql (a Unix socket in that folder)
// No password is ever part of it: libpq's password file (~/.pgpass, PGPASSFILE) or peer
// authentication supply it, as PostgreSQL users expect.

#include <QSqlDatabase>
#include <QString>

struct ShopLocation {
    bool postgres = false;
    QString path; // the SQLite file
    QString host; // server name, or the folder of its Unix socket
    int port = 5432;
    QString user;
    QString dbname;

    // The location as typed; `error` says what is wrong with it (in the shop's words).
    static ShopLocation Parse(const QString &text, QString *error = nullptr);
    // jxct.ini [Database] Location, or the SQLite file beside the program when none is set.
    static QString Configured();
    // libpq's own connect options: a server that does not answer fails within seconds, and
    // a connection that went quiet is noticed.
    static QString ConnectOptions();
    QString display() const;
    // A connection to this server under `connection` (not opened yet), to the database
    // `dbname`, or to this location's own one when empty.
    QSqlDatabase addConnection(const QString &connection, const QString &dbname = QString()) const;
};
