#pragma once
// Where a shop's database lives: a SQLite file (one computer) or a database on a PostgreSQL
// server (several tills), written as libpq's URI:
//   postgresql://user@host:port/dbname            (TCP)
//   postgresql://user@/dbname?host=/run/postgresql (a Unix socket in that folder)
//   postgresql://kasse@db.shop/laden?sslmode=verify-full&sslrootcert=/etc/jxc/root.crt
// Every connection parameter libpq knows may follow the "?"; an unknown one is refused.
// No password is ever part of it: libpq's password file (~/.pgpass, PGPASSFILE) or peer
// authentication supply it, as PostgreSQL users expect.

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>

struct ShopLocation {
    bool postgres = false;
    QString path; // the SQLite file
    QString host; // server name, or the folder of its Unix socket
    int port = 5432;
    QString user;
    QString dbname;
    // The address's other connection parameters (sslmode, connect_timeout, ...), as libpq
    // names them, in the order given.
    QList<QPair<QString, QString>> options;

    // The location as typed; `error` says what is wrong with it (in the shop's words).
    static ShopLocation Parse(const QString &text, QString *error = nullptr);
    // jxct.ini [Database] Location, or the SQLite file beside the program when none is set.
    static QString Configured();
    // libpq's connect options of this location, as the server driver takes them
    // ("key='value';…"): the program's own (a server that does not answer fails within seconds,
    // a connection that went quiet is noticed), each replaced by the address's own value where
    // it gives one, then the address's other parameters.
    QString connectOptions() const;
    QString display() const;
    // A connection to this server under `connection` (not opened yet), to the database
    // `dbname`, or to this location's own one when empty.
    QSqlDatabase addConnection(const QString &connection, const QString &dbname = QString()) const;
};
