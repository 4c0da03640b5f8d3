#include "PgShop.h"

#include "Schema.h"
#include "ShopLocation.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>
#include <stdexcept>

bool PgShop::available()
{
    return !qEnvironmentVariableIsEmpty("JXC_PG_HOST");
}

QString PgShop::locationOf(const QString &dbname)
{
    return QStringLiteral("postgresql://postgres@/%1?host=%2").arg(dbname, qEnvironmentVariable("JXC_PG_HOST"));
}

PgShop::PgShop() : m_name(QStringLiteral("jxc_") + QUuid::createUuid().toString(QUuid::Id128).left(12))
{
    m_oldHome = qgetenv("JXC_HOME");
    qputenv("JXC_HOME", m_home.path().toUtf8());
    QString why;
    if (!Schema::CreateShopDatabase(location(), &why))
        throw std::runtime_error(why.toStdString());
    m_dm = std::make_unique<TdmMain>(location());
    if (!m_dm->ConnectDatabase())
        throw std::runtime_error(m_dm->connectError().toStdString());
}

void PgShop::Drop(const QString &dbname)
{
    {
        QSqlDatabase d =
            ShopLocation::Parse(locationOf(QStringLiteral("postgres"))).addConnection(QStringLiteral("jxc-drop"));
        if (d.open())
            QSqlQuery(d).exec(QStringLiteral("drop database if exists \"%1\" with (force)").arg(dbname));
        d.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("jxc-drop"));
}

PgShop::~PgShop()
{
    m_dm.reset();
    Drop(m_name);
    qputenv("JXC_HOME", m_oldHome);
}
