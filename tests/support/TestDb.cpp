#include "TestDb.h"

#include "MyFun.h"
#include "Schema.h"
#include "Sql.h"

#include <QDir>
#include <QFile>
#include <QSqlRecord>
#include <stdexcept>

// The new-shop database is made once per test program and copied for each test.
static QString templatePath()
{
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
    QDir(m_dir.path()).mkpath(QStringLiteral("data"));
    if (!QFile::copy(templatePath(), dbPath()))
        throw std::runtime_error("cannot copy the test database");
    QFile::setPermissions(dbPath(), QFile::ReadOwner | QFile::WriteOwner);
    m_dm = std::make_unique<TdmMain>(dbPath());
    if (!m_dm->ConnectDatabase())
        throw std::runtime_error(m_dm->connectError().toStdString());
}

TestDb::~TestDb()
{
    m_dm.reset();
    qputenv("JXC_HOME", m_oldHome);
}

QString TestDb::dbPath() const
{
    return m_dir.path() + QStringLiteral("/data/tesjxc.db");
}

void TestDb::exec(const QString &sql, const QVariantMap &params)
{
    SqlQuery::run(sql, params);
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
