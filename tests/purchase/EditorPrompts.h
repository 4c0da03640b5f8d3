#pragma once
// Test helpers for the document editor: a recorder that stands in for the screen's message
// boxes, and a dump of the document and stock tables to show that a failure changed nothing.

#include "DocumentEditor.h"
#include "Sql.h"

#include "TestDb.h"
#include <QStringList>

struct EditorPrompts {
    QList<QPair<NoticeKind, QString>> shown;
    QStringList asked;
    QList<bool> answers; // answers in order, then `defaultAnswer`
    bool defaultAnswer = true;

    void attach(DocumentEditor &ed)
    {
        ed.setPrompts([this](NoticeKind k, const QString &t) { shown.append({k, t}); },
                      [this](const QString &q) {
                          asked.append(q);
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
