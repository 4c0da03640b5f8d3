#pragma once
// A fresh shop for one test: a temporary program folder (JXC_HOME) holding a new database
// and no settings file, with the connection open.

#include "MainDM.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

class TestDb {
public:
    TestDb();
    ~TestDb();
    QString dir() const { return m_dir.path(); }
    QString dbPath() const;
    TdmMain &dm() { return *m_dm; }

    // Shortcuts for arranging data; raise DbError on failure.
    static void exec(const QString &sql, const QVariantMap &params = {});
    static QVariant value(const QString &sql, const QVariantMap &params = {});
    // The rows of the tables as text, to prove that a failure changed nothing.
    static QString dump(const QStringList &tables);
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
};
