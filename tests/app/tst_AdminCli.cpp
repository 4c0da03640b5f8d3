#include "CbFun.h"
#include "Sql.h"
#include "TestDb.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

class TestAdminCli : public QObject {
    Q_OBJECT
private slots:
    void initDbCreatesAndNeverOverwrites();
    void reorganiseRebuildsStock();
    void backupThenRestore();
    void failures_data();
    void failures();

private:
    struct Run {
        int code;
        QString out;
        QString err;
    };
    static Run run(const QStringList &args)
    {
        QProcess p;
        p.start(QStringLiteral(JXC_ADMIN), args);
        p.waitForFinished(60000);
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }
};

void TestAdminCli::initDbCreatesAndNeverOverwrites()
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/新店/tesjxc.db";
    Run r = run({"init-db", path});
    QCOMPARE(r.code, 0);
    QVERIFY(QFile::exists(path));
    const qint64 size = QFile(path).size();
    r = run({"init-db", path});
    QVERIFY(r.code != 0);
    QVERIFY(r.err.contains(QStringLiteral("已存在")));
    QCOMPARE(QFile(path).size(), size);
}

void TestAdminCli::reorganiseRebuildsStock()
{
    TestDb db;
    TestDb::addGoods("A");
    TestDb::addDocument(1, "101", {{"A", 4, 1}});
    TestDb::exec("insert into bala(spno, qcsl, grsl) values('A', 1, 100)");
    db.dm().Disconnect();
    const Run r = run({"reorganise", db.dbPath()});
    QCOMPARE(r.code, 0);
    QVERIFY(r.out.contains(QStringLiteral("整理成功")));
    QVERIFY(db.dm().ConnectDatabase());
    QCOMPARE(TestDb::value("select grsl from bala where spno='A'").toDouble(), 4.0);
    QCOMPARE(TestDb::value("select qcsl from bala where spno='A'").toDouble(), 1.0);
}

void TestAdminCli::backupThenRestore()
{
    TestDb db;
    TestDb::addGoods("A", "苹果");
    QTemporaryDir out;
    // The program keeps running while the nightly backup runs.
    Run r = run({"backup", db.dbPath(), out.path()});
    QCOMPARE(r.code, 0);
    const QString archive = r.out.trimmed();
    QVERIFY2(QRegularExpression("/jxc_ls_\\d{8}_\\d{6}\\.bak$").match(archive).hasMatch(), qPrintable(archive));
    QVERIFY(QFile::exists(archive));

    TestDb::exec("delete from goods");
    db.dm().Disconnect();
    r = run({"restore", db.dbPath(), archive});
    QCOMPARE(r.code, 0);
    QVERIFY(r.out.contains(QStringLiteral("恢复完毕")));
    QVERIFY(db.dm().ConnectDatabase());
    QCOMPARE(TestDb::value("select spname from goods where spno='A'").toString(), QStringLiteral("苹果"));
}

void TestAdminCli::failures_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("no command") << QStringList() << QStringLiteral("用法");
    QTest::newRow("unknown command") << QStringList{"frobnicate", "x"} << QStringLiteral("用法");
    QTest::newRow("missing file") << QStringList{"reorganise", "/nonexistent/tesjxc.db"} << QStringLiteral("数据库文件不存在");
    QTest::newRow("not a database") << QStringList{"reorganise", "@TEXT"} << QStringLiteral("连接数据库库失败(");
    QTest::newRow("backup into a missing folder")
        << QStringList{"backup", "@DB", "/nonexistent/dir"} << QStringLiteral("目录不正确");
    QTest::newRow("restore a text file") << QStringList{"restore", "@DB", "@TEXT"} << QStringLiteral("恢复失败(");
    QTest::newRow("restore a missing file")
        << QStringList{"restore", "@DB", "/nonexistent.bak"} << QStringLiteral("文件不存在");
    QTest::newRow("folder cannot be made") << QStringList{"init-db", "/proc/none/tesjxc.db"} << QStringLiteral("创建数据库失败(");
}

void TestAdminCli::failures()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    QTemporaryDir dir;
    TestDb db;
    const QByteArray dbBefore = [&] {
        db.dm().Disconnect();
        QFile f(db.dbPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    for (QString &a : args) {
        if (a == "@DB")
            a = db.dbPath();
        if (a == "@TEXT") {
            a = dir.path() + "/notes.txt";
            QFile f(a);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray("not a shop\n").repeated(500));
        }
    }
    const Run r = run(args);
    QVERIFY(r.code != 0);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QFile f(db.dbPath());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.readAll() == dbBefore);
}

QTEST_GUILESS_MAIN(TestAdminCli)
#include "tst_AdminCli.moc"
