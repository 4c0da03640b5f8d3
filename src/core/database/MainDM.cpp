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

namespace {
// The connection each thread works on; empty: the shop's.
thread_local QString t_current;
thread_local bool t_currentOnServer = false;
} // namespace

QString TdmMain::currentName()
{
    return t_current.isEmpty() ? connectionName : t_current;
}

bool TdmMain::currentOnServer()
{
    return t_current.isEmpty() ? s_onServer : t_currentOnServer;
}

void TdmMain::setCurrent(const QString &name)
{
    t_current = name == connectionName ? QString() : name;
    t_currentOnServer = !t_current.isEmpty() && Dialect::isPostgres(QSqlDatabase::database(t_current, false));
}

TdmMain::UseConnection::UseConnection(const QString &name)
    : m_previous(t_current), m_previousOnServer(t_currentOnServer)
{
    setCurrent(name);
}

TdmMain::UseConnection::~UseConnection()
{
    t_current = m_previous;
    t_currentOnServer = m_previousOnServer;
}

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
    if (!t_current.isEmpty()) {
        QSqlDatabase own = QSqlDatabase::database(t_current, false);
        if (!own.isValid() || !own.isOpen())
            throw DbError(QStringLiteral("数据库未连接"));
        return own;
    }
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

void TdmMain::Close(const QString &connection)
{
    SqlQuery::ForgetPrepared(connection);
    if (!QSqlDatabase::contains(connection))
        return;
    {
        QSqlDatabase d = QSqlDatabase::database(connection, false);
        if (d.isOpen())
            d.close();
    }
    QSqlDatabase::removeDatabase(connection);
}

void TdmMain::Disconnect()
{
    s_onServer = false;
    Close(connectionName);
}

// A shop made by an earlier version of the program gets what this one relies on: the till's
// own id of a sale (djm.saleid), kept by a voided sale (djm2) and by a held one (djm3). Empty
// when nothing was needed or it was done.
QString TdmMain::UpgradeOlderShop(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    static const char *const steps[][3] = {
        {"select saleid from djm limit 0", "alter table djm add column saleid text",
         "create unique index if not exists ux_djm_saleid on djm(saleid) where saleid is not null"},
        {"select saleid from djm2 limit 0", "alter table djm2 add column saleid text", nullptr},
        {"select saleid from djm3 limit 0", "alter table djm3 add column saleid text",
         "create unique index if not exists ux_djm3_saleid on djm3(saleid) where saleid is not null"},
        {"select tempno from djm limit 0", "alter table djm add column tempno text",
         "create index if not exists ix_djm_tempno on djm(tempno)"},
        {"select tempno from djm2 limit 0", "alter table djm2 add column tempno text", nullptr}};
    for (const auto &step : steps) {
        if (q.exec(QString::fromLatin1(step[0])))
            continue;
        for (int i = 1; i < 3 && step[i]; ++i)
            if (!q.exec(QString::fromLatin1(step[i])))
                return q.lastError().databaseText();
    }
    // A shop from before the month rows: the table, filled from the lines, in one transaction.
    if (!q.exec(QStringLiteral("select ym from balm limit 0"))) {
        const bool postgres = Dialect::isPostgres(db);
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
    // The receipt printer's drawer log and the scale's label rules.
    return Schema::AddCounterTables(q, Dialect::isPostgres(db));
}

QString TdmMain::Open(const QString &location, const QString &connection, Access access)
{
    const bool readOnly = access == Access::ReadOnly;
    QString reason;
    const ShopLocation loc = ShopLocation::Parse(location, &reason);
    if (!reason.isEmpty())
        return reason; // the location itself is wrong
    reason = Dialect::openShop(loc, connection, readOnly);
    if (reason.isEmpty() && !readOnly)
        reason = UpgradeOlderShop(QSqlDatabase::database(connection, false));
    if (!reason.isEmpty())
        Close(connection);
    return reason;
}

bool TdmMain::ConnectDatabase(Access access)
{
    Disconnect();
    m_error.clear();
    const QString reason = Open(m_path, connectionName, access);
    if (!reason.isEmpty()) {
        Disconnect();
        m_error = QStringLiteral("连接数据库库失败(") + reason + QLatin1Char(')');
        return false;
    }
    s_onServer = Dialect::isPostgres(QSqlDatabase::database(connectionName, false));
    return true;
}
