#pragma once
// Test helpers for the document editor: a recorder that stands in for the screen's message
// boxes, and a dump of the document and stock tables to show that a failure changed nothing.

#include "Dialect.h"
#include "DocumentEditor.h"
#include "MainDM.h"
#include "Sql.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include "TestDb.h"
#include <QStringList>

// True when another till could start writing to the shop right now: no write transaction of
// ours holds the database while a message waits for the user.
inline bool OtherTillCanWrite()
{
    // A server locks rows, not the shop: there no transaction of ours may be open.
    if (TestDb::onServer())
        return !Dialect::inTransaction(TdmMain::db());
    bool ok = false;
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other-till"));
        other.setDatabaseName(TdmMain::instance()->path());
        other.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        if (other.open()) {
            QSqlQuery q(other);
            ok = q.exec(QStringLiteral("begin immediate"));
            q.exec(QStringLiteral("rollback"));
        }
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other-till"));
    return ok;
}

struct EditorPrompts {
    QList<QPair<MsgKind, QString>> shown;
    int shownWhileLocked = 0; // messages put up while another till was locked out
    QStringList asked;
    QList<bool> answers; // answers in order, then `defaultAnswer`
    bool defaultAnswer = true;

    void attach(DocumentEditor &ed)
    {
        ed.setPrompt([this](const CheckResult &m) {
            if (!m.asking()) {
                shown.append({m.kind, m.message});
                if (!OtherTillCanWrite())
                    ++shownWhileLocked;
                return true;
            }
            asked.append(m.message);
            return answers.isEmpty() ? defaultAnswer : answers.takeFirst();
        });
    }
    QStringList texts() const
    {
        QStringList t;
        for (const auto &s : shown)
            t << s.second;
        return t;
    }
    void clear()
    {
        shown.clear();
        asked.clear();
    }
};

// Every row of the tables a save, void or reversal writes, as text, in key order.
inline QString DumpDocumentTables()
{
    return TestDb::dump({QStringLiteral("djm"), QStringLiteral("djd"), QStringLiteral("djm2"), QStringLiteral("djd2"),
                         QStringLiteral("djparams"), QStringLiteral("bala")});
}
