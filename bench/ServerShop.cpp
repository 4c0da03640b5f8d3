/*
 * Copies the SQLite shop into a new PostgreSQL database reached through a socket folder, and drops
 * such a database afterwards. Each copy gets a database name made from the current time in
 * milliseconds.
 */
#include "ServerShop.h"

#include "MainDM.h"
#include "ShopCopy.h"
#include "ShopLocation.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <cstdio>

QString CopyShopToServer(const QString &sqliteFile, const QString &pgSocketDir)
{
    const QString dbname = QStringLiteral("jxc_bench_%1").arg(QDateTime::currentMSecsSinceEpoch());
    const QString server = QStringLiteral("postgresql://postgres@/%1?host=%2").arg(dbname, pgSocketDir);
    // The main connection is closed here, so the caller must set a path and reconnect.
    TdmMain::instance()->Disconnect();
    QElapsedTimer copy;
    copy.start();
    const ShopCopy::Result r = ShopCopy::Copy(sqliteFile, server);
    if (!r.ok) {
        std::printf("  FAILED: copy to the server: %s\n", qPrintable(r.message));
        return QString();
    }
    std::printf("shop copied to PostgreSQL and checked in %.1f s\n", copy.elapsed() / 1000.0);
    return server;
}

void DropServerShop(const QString &server)
{
    TdmMain::instance()->Disconnect();
    const ShopLocation at = ShopLocation::Parse(server);
    {
        // Connects to the postgres database, since PostgreSQL does not drop the database a session
        // is using. WITH (FORCE) ends the sessions still open on it.
        QSqlDatabase d = at.addConnection(QStringLiteral("bench-drop"), QStringLiteral("postgres"));
        if (d.open())
            QSqlQuery(d).exec(QStringLiteral("drop database if exists %1 with (force)").arg(at.dbname));
    }
    // Called after the scope has destroyed the handle, as Qt requires before removing a
    // connection.
    QSqlDatabase::removeDatabase(QStringLiteral("bench-drop"));
}
