/*
 * Makes test databases on the PostgreSQL server whose socket folder JXC_PG_HOST names. The first
 * NewDatabase builds a template with the program's new-shop code and registers it to be dropped
 * when the application ends. Every call then clones it with "create database … template" over a
 * connection to the "postgres" database. A PgShop owns one clone, points JXC_HOME at its own
 * temporary folder and connects the main data module, and its destructor undoes these steps in
 * reverse order.
 */
#include "PgShop.h"

#include "Schema.h"
#include "ShopLocation.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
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

static QString randomName()
{
    // The name is "jxc_" followed by the first 12 characters of a UUID written without braces or
    // dashes.
    return QStringLiteral("jxc_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
}

static QString &templateName()
{
    // Stays empty until the first NewDatabase call has made the template.
    static QString name;
    return name;
}

static void dropTemplate()
{
    if (!templateName().isEmpty())
        PgShop::Drop(templateName());
}

QString PgShop::NewDatabase()
{
    if (templateName().isEmpty()) {
        const QString name = randomName();
        QString why;
        if (!Schema::CreateShopDatabase(locationOf(name), &why))
            throw std::runtime_error(why.toStdString());
        templateName() = name;
        qAddPostRoutine(dropTemplate);
    }
    const QString name = randomName();
    QString why;
    {
        // The block ends the QSqlDatabase handle before removeDatabase is called with the same
        // connection name.
        QSqlDatabase d =
            ShopLocation::Parse(locationOf(QStringLiteral("postgres"))).addConnection(QStringLiteral("jxc-clone"));
        if (!d.open()) {
            why = d.lastError().text();
        } else {
            QSqlQuery q(d);
            if (!q.exec(QStringLiteral("create database \"%1\" template \"%2\"").arg(name, templateName())))
                why = q.lastError().text();
        }
        d.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("jxc-clone"));
    if (!why.isEmpty())
        throw std::runtime_error(why.toStdString());
    return name;
}

PgShop::PgShop() : m_name(NewDatabase())
{
    m_oldHome = qgetenv("JXC_HOME");
    qputenv("JXC_HOME", m_home.path().toUtf8());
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
    // The data module's connection is closed first, so the drop does not have to end it.
    m_dm.reset();
    Drop(m_name);
    qputenv("JXC_HOME", m_oldHome);
}
