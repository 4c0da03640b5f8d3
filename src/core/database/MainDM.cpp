#include "MainDM.h"

#include "Dialect.h"
#include "MyFun.h"
#include "ShopLocation.h"
#include "Sql.h"

#include <QSqlError>
#include <QSqlQuery>

const QString TdmMain::connectionName = QStringLiteral("jxc");
static TdmMain *s_instance = nullptr;

TdmMain::TdmMain(const QString &path, QObject *parent)
    : QObject(parent), m_path(path.isEmpty() ? ShopLocation::Configured() : path)
{
    s_instance = this;
}

TdmMain::~TdmMain()
{
    Disconnect();
    if (s_instance == this)
        s_instance = nullptr;
}

TdmMain *TdmMain::instance()
{
    return s_instance;
}

QSqlDatabase TdmMain::db()
{
    QSqlDatabase d = QSqlDatabase::database(connectionName, false);
    if (s_instance && Dialect::connectionLost(d)) {
        // The server went away and may be back: a new connection. Nothing of a transaction
        // outlives a lost connection, so nothing is lost by starting afresh.
        d = QSqlDatabase();
        s_instance->ConnectDatabase();
        d = QSqlDatabase::database(connectionName, false);
    }
    if (!d.isValid() || !d.isOpen())
        throw DbError(QStringLiteral("数据库未连接"));
    return d;
}

bool TdmMain::isConnected() const
{
    const QSqlDatabase d = QSqlDatabase::database(connectionName, false);
    return d.isValid() && d.isOpen();
}

void TdmMain::Disconnect()
{
    SqlQuery::ForgetPrepared();
    s_onServer = false;
    if (!QSqlDatabase::contains(connectionName))
        return;
    {
        QSqlDatabase d = QSqlDatabase::database(connectionName, false);
        if (d.isOpen())
            d.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}

// A shop made by an earlier version of the program gets what this one relies on: the till's
// own id of a sale (djm.saleid). Empty when nothing was needed or it was done.
static QString upgradeOlderShop(QSqlQuery &q)
{
    if (q.exec(QStringLiteral("select saleid from djm limit 0")))
        return QString();
    for (const char *sql : {"alter table djm add column saleid text",
                            "create unique index if not exists ux_djm_saleid on djm(saleid) where saleid is not null"})
        if (!q.exec(QString::fromLatin1(sql)))
            return q.lastError().databaseText();
    return QString();
}

QString TdmMain::Open(const QString &location, const QString &connection)
{
    QString reason;
    const ShopLocation loc = ShopLocation::Parse(location, &reason);
    if (!reason.isEmpty())
        return reason; // the location itself is wrong
    reason = Dialect::openShop(loc, connection);
    if (reason.isEmpty()) {
        QSqlQuery q(QSqlDatabase::database(connection, false));
        reason = upgradeOlderShop(q);
    }
    if (!reason.isEmpty() && QSqlDatabase::contains(connection)) {
        {
            QSqlDatabase d = QSqlDatabase::database(connection, false);
            d.close();
        }
        QSqlDatabase::removeDatabase(connection);
    }
    return reason;
}

bool TdmMain::ConnectDatabase()
{
    Disconnect();
    m_error.clear();
    const QString reason = Open(m_path, connectionName);
    if (!reason.isEmpty()) {
        Disconnect();
        m_error = QStringLiteral("连接数据库库失败(") + reason + QLatin1Char(')');
        return false;
    }
    s_onServer = Dialect::isPostgres(QSqlDatabase::database(connectionName, false));
    return true;
}
