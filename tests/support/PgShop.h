#pragma once
// A fresh shop on the test PostgreSQL server for one test: made by the program's own new-shop
// code in a database of its own, the connection open, the database dropped afterwards.
// JXC_PG_HOST names the folder of the server's Unix socket (scripts/pg-cluster.sh); without
// it there is no server and available() is false (the test skips).

#include "MainDM.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

class PgShop {
public:
    PgShop();
    ~PgShop();
    static bool available();
    // The location of a database on the test server ("postgresql://postgres@/NAME?host=...").
    static QString locationOf(const QString &dbname);
    QString location() const { return locationOf(m_name); }
    // A new shop database on the test server, named at random: a copy of this test program's
    // first one, which the new-shop code (init-db's) made. Raises std::runtime_error.
    static QString NewDatabase();
    // Drops a database of the test server, whoever is still connected to it.
    static void Drop(const QString &dbname);
    TdmMain &dm() { return *m_dm; }

private:
    QTemporaryDir m_home;
    QByteArray m_oldHome;
    QString m_name;
    std::unique_ptr<TdmMain> m_dm;
};
