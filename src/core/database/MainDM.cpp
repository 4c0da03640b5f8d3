#include "MainDM.h"

#include "DBFun.h"
#include "Dialect.h"
#include "MyFun.h"
#include "Schema.h"
#include "ShopLocation.h"
#include "Sql.h"

#include <QFileInfo>
#include <QSqlDriver>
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
// own id of a sale (djm.saleid), kept by a voided sale (djm2) and by a held one (djm3). Empty
// when nothing was needed or it was done.
static QString upgradeOlderShop(QSqlQuery &q)
{
    static const char *const steps[][3] = {
        {"select saleid from djm limit 0", "alter table djm add column saleid text",
         "create unique index if not exists ux_djm_saleid on djm(saleid) where saleid is not null"},
        {"select saleid from djm2 limit 0", "alter table djm2 add column saleid text", nullptr},
        {"select saleid from djm3 limit 0", "alter table djm3 add column saleid text",
         "create unique index if not exists ux_djm3_saleid on djm3(saleid) where saleid is not null"}};
    for (const auto &step : steps) {
        if (q.exec(QString::fromLatin1(step[0])))
            continue;
        for (int i = 1; i < 3 && step[i]; ++i)
            if (!q.exec(QString::fromLatin1(step[i])))
                return q.lastError().databaseText();
    }
    // A shop from before the month rows: the table, filled from the lines, in one transaction.
    if (!q.exec(QStringLiteral("select ym from balm limit 0"))) {
        const bool postgres = q.driver()->dbmsType() == QSqlDriver::PostgreSQL;
        QStringList make;
        for (const QString &st : Schema::Statements(QStringLiteral("schema.sql")))
            if (st.contains(QLatin1String("balm")))
                make << st;
        if (postgres)
            make = Schema::PostgresStatements(make).filter(QStringLiteral("balm"));
        make.prepend(QStringLiteral("begin"));
        make << DBFun::MonthSummaryFill(postgres) << QStringLiteral("commit");
        for (const QString &st : std::as_const(make))
            if (!q.exec(st)) {
                const QString why = q.lastError().databaseText();
                q.exec(QStringLiteral("rollback"));
                return why;
            }
    }
    return QString();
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
    return upgradeOlderShop(q);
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
                reason = upgradeOlderShop(q);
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
