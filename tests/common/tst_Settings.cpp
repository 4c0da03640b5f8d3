/*
 * Checks the ini settings and password helpers against a fresh temporary directory for each test
 * function. init creates the directory and points JXC_HOME at it, and IniFilePath is expected to
 * resolve there. cleanup deletes the directory and its files. Reads return the caller's default
 * when the file, key or value is missing or unreadable, and only writes create the file.
 */
#include "IniFile.h"
#include "Password.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void readingNeverCreatesTheFile();
    void writeThenRead();
    void corruptFileGivesDefaults();
    void passwords();

private:
    QTemporaryDir *m_dir = nullptr;
};

void TestSettings::init()
{
    m_dir = new QTemporaryDir;
    qputenv("JXC_HOME", m_dir->path().toUtf8());
}

void TestSettings::cleanup()
{
    delete m_dir;
    m_dir = nullptr;
}

void TestSettings::readingNeverCreatesTheFile()
{
    QCOMPARE(ReadIniString("System", "GroupIndex", "1"), QStringLiteral("1"));
    QCOMPARE(ReadIniInt("KcQry", "col3", 1), 1);
    QVERIFY(!QFile::exists(IniFilePath()));
}

void TestSettings::writeThenRead()
{
    WriteIniString("Backup", "BkDir", QStringLiteral("/home/店长/备份/"));
    WriteIniInt("KcQry", "col3", 0);
    WriteIniString("System", "GroupIndex", "2");
    QVERIFY(QFile::exists(IniFilePath()));
    QCOMPARE(ReadIniString("Backup", "BkDir", ""), QStringLiteral("/home/店长/备份/"));
    QCOMPARE(ReadIniInt("KcQry", "col3", 1), 0);
    QCOMPARE(ReadIniString("System", "GroupIndex", "1"), QStringLiteral("2"));
    QCOMPARE(ReadIniString("System", "Missing", "dflt"), QStringLiteral("dflt"));
    // A value with commas is one text, not a list.
    WriteIniString("System", "Note", "a,b");
    QCOMPARE(ReadIniString("System", "Note", ""), QStringLiteral("a,b"));
}

void TestSettings::corruptFileGivesDefaults()
{
    QFile f(IniFilePath());
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Control bytes, an unclosed section and a non-numeric value: reading must fall back to the
    // defaults rather than fail.
    f.write("\x01\x02garbage[[[\n=\n[System\nGroupIndex=abc\n\xff\xfe");
    f.close();
    QCOMPARE(ReadIniInt("System", "GroupIndex", 1), 1);
    QCOMPARE(ReadIniString("Backup", "BkDir", "d"), QStringLiteral("d"));
}

void TestSettings::passwords()
{
    using Password::Check;
    // An empty password hashes to an empty string, and an empty stored value matches only empty
    // input.
    QCOMPARE(Password::Hash(""), QString());
    QCOMPARE(Password::Verify("", ""), Check::Ok);
    QCOMPARE(Password::Verify("", "x"), Check::Wrong);

    const QString h = Password::Hash("Abc 12");
    QVERIFY(Password::IsHash(h));
    QVERIFY(!h.contains("Abc"));
    QCOMPARE(Password::Verify(h, "Abc 12"), Check::Ok);
    QCOMPARE(Password::Verify(h, "abc 12"), Check::Wrong); // letter case counts
    QCOMPARE(Password::Verify(h, "Abc12"), Check::Wrong);  // spaces count
    QCOMPARE(Password::Verify(h, ""), Check::Wrong);

    // A password stored in the clear by an older database still works once, then asks for an upgrade.
    QCOMPARE(Password::Verify("secret", "secret"), Check::OkNeedsUpgrade);
    // The clear-text fallback still compares with case.
    QCOMPARE(Password::Verify("secret", "Secret"), Check::Wrong);
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_Settings.moc"
