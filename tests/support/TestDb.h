#pragma once
// A fresh shop for one test: a temporary program folder (JXC_HOME) holding a new database
// and no settings file, with the connection open. With JXC_TEST_ENGINE=postgres the shop is a
// database of its own on the test server (JXC_PG_HOST), dropped afterwards: the same tests then
// run on the server.

#include "MainDM.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

class TestDb {
public:
    TestDb();
    ~TestDb();
    QString dir() const { return m_dir.path(); }
    // The shop's location: its file, or its postgresql:// address on the server.
    QString dbPath() const;
    // The tests run on the server (JXC_TEST_ENGINE=postgres).
    static bool onServer();
    TdmMain &dm() { return *m_dm; }

    // Shortcuts for arranging data; raise DbError on failure.
    static void exec(const QString &sql, const QVariantMap &params = {});
    static QVariant value(const QString &sql, const QVariantMap &params = {});
    // The rows of the tables as text, to prove that a failure changed nothing.
    static QString dump(const QStringList &tables);
    // Every table of the shop, by name.
    static QStringList tables();
    // The engine's id counters (a file's sqlite_sequence, a server's sequences) as text.
    static QString counters();
    // The rows of a statement as text, engine-blind: cells joined by `cellSep`, rows by
    // `rowSep`; numbers written shortest ("2", "8.5") as a file's real and a server's numeric
    // read alike.
    static QString rows(const QString &sql, const QString &rowSep = QStringLiteral(","),
                        const QString &cellSep = QStringLiteral(":"), const QVariantMap &params = {});
    // Makes the statement `event` ("before insert on goods", "before update of cbje on djd") on
    // rows where `condition` holds (any row when empty) fail with `message`, as a full disk or
    // a broken line would; stopFailing(name) ends it.
    static void failWhen(const QString &name, const QString &event, const QString &message,
                         const QString &condition = QString());
    static void stopFailing(const QString &name);
    static void addGoods(const QString &spno, const QString &spname = QString(), double inprice = 0,
                         double lsprice = 0);
    // A saved document (header + lines, not posted): lines as (spno, sl, price).
    struct Line {
        QString spno;
        double sl;
        double price;
    };
    static void addDocument(qint64 pid, const QString &djtype, const QList<Line> &lines,
                            const QString &djno = QString(), const QString &psn = QStringLiteral("admin"));

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TdmMain> m_dm;
    QByteArray m_oldHome;
    QString m_server; // the database on the server, if there
};
