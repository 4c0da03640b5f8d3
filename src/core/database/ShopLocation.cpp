#include "ShopLocation.h"

#include "Deadline.h"
#include "IniFile.h"
#include "MyFun.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <libpq-fe.h>
#include <memory>

namespace {

// The parameter libpq's parser named in its complaint ('invalid URI query parameter: "xxx"'),
// else its whole text.
QString refusedParameter(const QString &libpqMessage)
{
    static const QRegularExpression quoted(QStringLiteral("\"([^\"]*)\""));
    const QRegularExpressionMatch m = quoted.match(libpqMessage);
    return m.hasMatch() ? m.captured(1) : libpqMessage.trimmed();
}

// A value as libpq's connection string takes it: in single quotes, \ and ' escaped.
QString quoted(const QString &value)
{
    QString v = value;
    v.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    v.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

} // namespace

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
    // libpq reads the address itself: every parameter it knows, and only those.
    char *message = nullptr;
    const QByteArray uri = t.toUtf8();
    std::unique_ptr<PQconninfoOption, void (*)(PQconninfoOption *)> parsed(PQconninfoParse(uri.constData(), &message),
                                                                           PQconninfoFree);
    if (!parsed) {
        const QString why = message ? QString::fromUtf8(message) : QString();
        PQfreemem(message);
        if (why.contains(QLatin1String("parameter")))
            return fail(QStringLiteral("数据库地址中的参数不正确：%1").arg(refusedParameter(why)));
        return fail(QStringLiteral("数据库地址不正确：%1").arg(t));
    }
    for (const PQconninfoOption *o = parsed.get(); o->keyword; ++o) {
        if (!o->val)
            continue;
        const QString key = QString::fromUtf8(o->keyword), value = QString::fromUtf8(o->val);
        if (key == QLatin1String("password"))
            return fail(QStringLiteral("数据库地址中不能含密码，请把密码放在 ~/.pgpass 中"));
        // The server driver separates its options by ';': no value of libpq's can carry one.
        if (value.contains(QLatin1Char(';')))
            return fail(QStringLiteral("数据库地址中的参数不能含分号：%1").arg(key));
        bool number = false;
        if (key == QLatin1String("host"))
            l.host = value;
        else if (key == QLatin1String("user"))
            l.user = value;
        else if (key == QLatin1String("dbname"))
            l.dbname = value;
        else if (key == QLatin1String("port") && value.toInt(&number) > 0 && number)
            l.port = value.toInt();
        else
            l.options.append({key, value}); // several ports (one per host) among them
    }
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

QString ShopLocation::connectOptions() const
{
    // A server that went away is noticed within seconds, whether the till was sending (data
    // unanswered for 10 s) or waiting for an answer (keepalives unanswered after 5 + 3 × 2 s).
    // A till whose statements have a deadline connects within the same time (libpq's least is 2 s).
    const int deadline = Deadline::limitMs();
    const QString connectTimeout = deadline > 0 ? QString::number(qMax(2, (deadline + 999) / 1000)) : QStringLiteral("5");
    QList<QPair<QString, QString>> all{{QStringLiteral("connect_timeout"), connectTimeout},
                                       {QStringLiteral("keepalives"), QStringLiteral("1")},
                                       {QStringLiteral("keepalives_idle"), QStringLiteral("5")},
                                       {QStringLiteral("keepalives_interval"), QStringLiteral("2")},
                                       {QStringLiteral("keepalives_count"), QStringLiteral("3")},
                                       {QStringLiteral("tcp_user_timeout"), QStringLiteral("10000")},
                                       {QStringLiteral("application_name"), QStringLiteral("jxc")}};
    for (const auto &o : options) {
        auto own = std::find_if(all.begin(), all.end(), [&](const auto &a) { return a.first == o.first; });
        if (own != all.end())
            own->second = o.second;
        else
            all.append(o);
    }
    QStringList out;
    for (const auto &o : all)
        out << o.first + QLatin1Char('=') + quoted(o.second);
    return out.join(QLatin1Char(';'));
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
    d.setConnectOptions(connectOptions());
    return d;
}
