#include "MainDM.h"

#include "Dialect.h"
#include "MyFun.h"
#include "Schema.h"
#include "ShopLocation.h"
#include "Sql.h"

#include <QFileInfo>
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
    if (s_onServer && s_instance && Dialect::connectionLost(d)) {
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

static QString checkFile(const QString &path)
{
    const QFileInfo fi(path);
    if (!fi.exists())
        return QStringLiteral("数据库文件不存在：%1").arg(path);
    if (!fi.isFile())
        return QStringLiteral("不是数据库文件：%1").arg(path);
    if (!fi.isReadable())
        return QStringLiteral("数据库文件无法读取：%1").arg(path);
    if (!fi.isWritable())
        return QStringLiteral("数据库文件是只读的：%1").arg(path);
    if (!QFileInfo(fi.absolutePath()).isWritable())
        return QStringLiteral("数据库所在文件夹是只读的：%1").arg(fi.absolutePath());
    return QString();
}

// A shop made by an earlier version of the program gets what this one relies on: the till's
// own id of a sale (djm.saleid). Empty when nothing was needed or it was done.
static QString upgradeOlderShop(QSqlQuery &q, bool postgres)
{
    if (!q.exec(QStringLiteral("select saleid from djm limit 0")))
        for (const char *sql :
             {"alter table djm add column saleid text",
              "create unique index if not exists ux_djm_saleid on djm(saleid) where saleid is not null"})
            if (!q.exec(QString::fromLatin1(sql)))
                return q.lastError().databaseText();
    return Schema::AddCounterTables(q, postgres);
}

// A shop on a PostgreSQL server: connected with a timeout and keepalives, lock waits bounded.
static QString connectPostgres(const ShopLocation &loc, const QString &connection)
{
    QSqlDatabase d = loc.addConnection(connection);
    // Stored exactly as numeric, read as the doubles the whole program computes with (as a
    // file's REAL is): lists show them as numbers, right-aligned and formatted.
    d.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    if (!d.open())
        return d.lastError().databaseText().trimmed().isEmpty() ? d.lastError().text()
                                                                : d.lastError().databaseText().trimmed();
    QSqlQuery q(d);
    // The catalogue answers whatever the login may read; a login without rights on the shop's
    // tables learns so from the first read ("permission denied for table …").
    if (!q.exec(QStringLiteral("select to_regclass('operator') is not null")))
        return q.lastError().databaseText();
    if (!q.next() || !q.value(0).toBool())
        return QStringLiteral("不是本系统的数据库：%1").arg(loc.display());
    if (!q.exec(QStringLiteral("select operno from operator limit 0")))
        return q.lastError().databaseText().trimmed();
    if (!q.exec(QStringLiteral("set lock_timeout = '5s'")))
        return q.lastError().databaseText();
    return upgradeOlderShop(q, true);
}

QString TdmMain::Open(const QString &location, const QString &connection)
{
    QString reason;
    const ShopLocation loc = ShopLocation::Parse(location, &reason);
    if (!reason.isEmpty())
        return reason; // the location itself is wrong
    if (loc.postgres) {
        reason = connectPostgres(loc, connection);
    } else if ((reason = checkFile(loc.path)).isEmpty()) {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        d.setDatabaseName(loc.path);
        d.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!d.open()) {
            reason = d.lastError().text();
        } else {
            QSqlQuery q(d);
            // A file that is not a database fails on its first read; one of another program
            // has no operator table.
            if (!q.exec(QStringLiteral("select count(*) from sqlite_master where type='table' and name='operator'")))
                reason = q.lastError().databaseText();
            else if (!q.next() || q.value(0).toInt() != 1)
                reason = QStringLiteral("不是本系统的数据库：%1").arg(loc.path);
            else if (!q.exec(QStringLiteral("pragma journal_mode=wal")))
                reason = q.lastError().databaseText();
            else if (!q.exec(QStringLiteral("pragma synchronous=full")))
                reason = q.lastError().databaseText();
            else
                reason = upgradeOlderShop(q, false);
        }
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
    s_onServer = ShopLocation::Parse(m_path).postgres;
    return true;
}
