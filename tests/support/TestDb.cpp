/*
 * TestDb gives each test a fresh shop database. It uses a copy of a SQLite template file or, when
 * JXC_TEST_ENGINE is "postgres", a PgShop clone, connects the main data module to it, and points
 * JXC_HOME at a temporary folder while the object lives. The static helpers work through the
 * program's query classes on that connection, so a TestDb must exist while they are used. rows and
 * dump turn results into text for comparison, and failWhen and stopFailing add and remove triggers
 * that make writes fail on either engine.
 */
#include "TestDb.h"

#include "MyFun.h"
#include "PgShop.h"
#include "Schema.h"
#include "Sql.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <stdexcept>

// The new-shop database is made once per test program and copied for each test.
static QString templatePath()
{
    // The function-local statics live for the whole program, so the template is built once and
    // later TestDbs only copy it.
    static QTemporaryDir dir;
    static QString path;
    if (path.isEmpty()) {
        path = dir.path() + QStringLiteral("/template.db");
        QString why;
        if (!Schema::CreateShopDatabase(path, &why))
            throw std::runtime_error(why.toStdString());
    }
    return path;
}

TestDb::TestDb()
{
    m_oldHome = qgetenv("JXC_HOME");
    qputenv("JXC_HOME", m_dir.path().toUtf8());
    // The data folder must exist before the copy, because dbPath points inside it.
    QDir(m_dir.path()).mkpath(QStringLiteral("data"));
    if (onServer()) {
        m_server = PgShop::NewDatabase();
    } else {
        if (!QFile::copy(templatePath(), dbPath()))
            throw std::runtime_error("cannot copy the test database");
        // QFile::copy keeps the source's permissions, so the copy is explicitly given owner read
        // and write.
        QFile::setPermissions(dbPath(), QFile::ReadOwner | QFile::WriteOwner);
    }
    m_dm = std::make_unique<TdmMain>(dbPath());
    if (!m_dm->ConnectDatabase())
        throw std::runtime_error(m_dm->connectError().toStdString());
}

TestDb::~TestDb()
{
    m_dm.reset();
    if (!m_server.isEmpty())
        PgShop::Drop(m_server);
    qputenv("JXC_HOME", m_oldHome);
}

bool TestDb::onServer()
{
    return qEnvironmentVariable("JXC_TEST_ENGINE") == QLatin1String("postgres");
}

QString TestDb::dbPath() const
{
    if (!m_server.isEmpty())
        return PgShop::locationOf(m_server);
    return m_dir.path() + QStringLiteral("/data/tesjxc.db");
}

void TestDb::exec(const QString &sql, const QVariantMap &params)
{
    // A server does not prepare schema statements: they run as they are.
    static const QRegularExpression ddl(QStringLiteral("^\\s*(create|drop|alter|vacuum|set|begin|commit|rollback)\\b"),
                                        QRegularExpression::CaseInsensitiveOption);
    // Only a schema or transaction statement without parameters runs directly on the open
    // connection, and its failure is thrown as DbError; everything else goes through
    // SqlQuery::run.
    if (params.isEmpty() && ddl.match(sql).hasMatch()) {
        QSqlQuery q(TdmMain::db());
        if (!q.exec(sql))
            throw DbError(q.lastError().text());
        return;
    }
    SqlQuery::run(sql, params);
}

QString TestDb::rows(const QString &sql, const QString &rowSep, const QString &cellSep, const QVariantMap &params)
{
    QStringList out;
    SqlQuery q(sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.bind(it.key(), it.value());
    q.exec();
    while (q.next()) {
        QStringList cells;
        const int n = q.raw().record().count();
        for (int i = 0; i < n; ++i) {
            const QVariant v = q.value(i);
            const int t = v.typeId();
            // Numbers are written with up to 15 significant digits, so a stored 4.0 reads "4" and
            // 8.5 reads "8.5" on both engines. NULL numbers fall through to toString and become
            // empty.
            const bool number = t == QMetaType::Double || t == QMetaType::LongLong || t == QMetaType::Int;
            cells << (number && !v.isNull() ? QString::number(v.toDouble(), 'g', 15) : v.toString());
        }
        out << cells.join(cellSep);
    }
    return out.join(rowSep);
}

void TestDb::failWhen(const QString &name, const QString &event, const QString &message, const QString &condition)
{
    if (!onServer()) {
        // The event text is something like "before insert on bala", and the condition follows
        // WHEN. raise(abort, …) fails the statement with the given message.
        exec(QStringLiteral("create trigger %1 %2%3 begin select raise(abort, '%4'); end")
                 .arg(name, event, condition.isEmpty() ? QString() : QStringLiteral(" when ") + condition, message));
        return;
    }
    // PostgreSQL triggers need a function. Returning coalesce(new, old) lets rows that do not meet
    // the condition through, for deletes as well as inserts and updates.
    exec(QStringLiteral("create function %1_fail() returns trigger language plpgsql as $$ begin"
                        " if %2 then raise exception '%3'; end if; return coalesce(new, old); end $$")
             .arg(name, condition.isEmpty() ? QStringLiteral("true") : condition, message));
    exec(QStringLiteral("create trigger \"%1\" %2 for each row execute function %1_fail()").arg(name, event));
}

void TestDb::stopFailing(const QString &name)
{
    if (!onServer()) {
        exec(QStringLiteral("drop trigger ") + name);
        return;
    }
    // PostgreSQL's drop trigger needs the table, which is looked up in pg_trigger by the trigger's
    // name.
    const QString table =
        value(QStringLiteral("select cast(tgrelid::regclass as text) from pg_trigger where tgname=:n"),
              {{QStringLiteral(":n"), name}})
            .toString();
    exec(QStringLiteral("drop trigger \"%1\" on %2").arg(name, table));
    exec(QStringLiteral("drop function %1_fail()").arg(name));
}

QVariant TestDb::value(const QString &sql, const QVariantMap &params)
{
    return SqlQuery::scalar(sql, params);
}

void TestDb::addGoods(const QString &spno, const QString &spname, double inprice, double lsprice)
{
    exec(QStringLiteral("insert into goods(spno, spname, spmodal, spdw, inprice, lsprice) values(:no, :name, '', '个', "
                        ":inp, :lsp)"),
         {{QStringLiteral(":no"), spno},
          {QStringLiteral(":name"), spname.isEmpty() ? spno : spname},
          {QStringLiteral(":inp"), inprice},
          {QStringLiteral(":lsp"), lsprice}});
}

void TestDb::addDocument(qint64 pid, const QString &djtype, const QList<Line> &lines, const QString &djno,
                         const QString &psn)
{
    double total = 0;
    // Each line amount is rounded to two decimals before it is added, so the header total matches
    // the sum of the stored line amounts.
    for (const Line &l : lines)
        total += MyFun::RoundMoney(2, l.sl * l.price);
    exec(
        QStringLiteral("insert into djm(pid, djtype, djno, djdate, psn_dj, hjje) values(:pid, :t, :no, :d, :psn, :je)"),
        {{QStringLiteral(":pid"), pid},
         {QStringLiteral(":t"), djtype},
         {QStringLiteral(":no"), djno.isEmpty() ? MyFun::PadNumber(pid, 6) : djno},
         {QStringLiteral(":d"), QStringLiteral("2026-01-05 00:00:00")},
         {QStringLiteral(":psn"), psn},
         {QStringLiteral(":je"), MyFun::RoundMoney(2, total)}});
    int xh = 0;
    for (const Line &l : lines)
        exec(QStringLiteral("insert into djd(pid, xh, spno, sl, price, je) values(:pid, :xh, :sp, :sl, :pr, :je)"),
             {{QStringLiteral(":pid"), pid},
              {QStringLiteral(":xh"), ++xh},
              {QStringLiteral(":sp"), l.spno},
              {QStringLiteral(":sl"), l.sl},
              {QStringLiteral(":pr"), l.price},
              {QStringLiteral(":je"), MyFun::RoundMoney(2, l.sl * l.price)}});
}

QString TestDb::dump(const QStringList &tables)
{
    QString s;
    for (const QString &t : tables) {
        s += t + QLatin1Char('\n');
        // Ordering by the first two columns keeps the dump the same from run to run.
        SqlQuery q(QStringLiteral("select * from %1 order by 1, 2").arg(t));
        q.exec();
        while (q.next()) {
            const int n = q.raw().record().count();
            for (int i = 0; i < n; ++i)
                s += q.value(i).toString() + QLatin1Char('|');
            s += QLatin1Char('\n');
        }
    }
    return s;
}

QString TestDb::counters()
{
    // Gives the identity counters, from pg_sequences on the server and from sqlite_sequence in a
    // file.
    return onServer() ? rows(QStringLiteral("select sequencename, last_value from pg_sequences order by 1"))
                      : rows(QStringLiteral("select name, seq from sqlite_sequence order by 1"));
}

QStringList TestDb::tables()
{
    // Only user tables are listed: the server query keeps base tables of the current schema, and
    // the file query skips SQLite's own tables.
    const QString sql = onServer() ? QStringLiteral("select table_name from information_schema.tables"
                                                    " where table_schema=current_schema() and table_type='BASE TABLE'"
                                                    " order by 1")
                                   : QStringLiteral("select name from sqlite_master where type='table'"
                                                    " and name not like 'sqlite%' order by name");
    QStringList out;
    SqlQuery q(sql);
    for (q.exec(); q.next();)
        out << q.toString(0);
    return out;
}
