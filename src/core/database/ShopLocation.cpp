#include "ShopLocation.h"

#include "IniFile.h"
#include "MyFun.h"

#include <QUrl>
#include <QUrlQuery>

ShopLocation ShopLocation::Parse(const QString &text, QString *error)
{
    ShopLocation l;
    const QString t = text.trimmed();
    if (!t.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) &&
        !t.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive)) {
        l.path = t;
        return l;
    }
    l.postgres = true;
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return l;
    };
    const QUrl url(t, QUrl::StrictMode);
    if (!url.isValid())
        return fail(QStringLiteral("数据库地址不正确：%1").arg(t));
    if (!url.password().isEmpty())
        return fail(QStringLiteral("数据库地址中不能含密码，请把密码放在 ~/.pgpass 中"));
    l.user = url.userName();
    l.host = url.host();
    l.port = url.port(5432);
    l.dbname = url.path().mid(1);
    const QUrlQuery query(url);
    if (query.hasQueryItem(QStringLiteral("host")))
        l.host = query.queryItemValue(QStringLiteral("host"), QUrl::FullyDecoded);
    if (l.dbname.isEmpty() || l.dbname.contains(QLatin1Char('/')))
        return fail(QStringLiteral("数据库地址中缺少数据库名：%1").arg(t));
    if (error)
        error->clear();
    return l;
}

QString ShopLocation::Configured()
{
    const QString set = ReadIniString(QStringLiteral("Database"), QStringLiteral("Location"), QString()).trimmed();
    return set.isEmpty() ? MyFun::DatabasePath() : set;
}

QString ShopLocation::ConnectOptions()
{
    // A server that went away is noticed within seconds, whether the till was sending (data
    // unanswered for 10 s) or waiting for an answer (keepalives unanswered after 5 + 3 × 2 s).
    return QStringLiteral("connect_timeout=5;keepalives=1;keepalives_idle=5;keepalives_interval=2;"
                          "keepalives_count=3;tcp_user_timeout=10000;application_name=jxc");
}

QString ShopLocation::display() const
{
    if (!postgres)
        return path;
    return QStringLiteral("postgresql://%1@%2:%3/%4").arg(user, host).arg(port).arg(dbname);
}

QSqlDatabase ShopLocation::addConnection(const QString &connection, const QString &database) const
{
    QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
    d.setHostName(host);
    d.setPort(port);
    d.setUserName(user);
    d.setDatabaseName(database.isEmpty() ? dbname : database);
    d.setConnectOptions(ConnectOptions());
    return d;
}
