#pragma once
// Test helpers for the document editor: a recorder that stands in for the screen's message
// boxes, and a dump of the document and stock tables to show that a failure changed nothing.

#include "DocumentEditor.h"
#include "Sql.h"

#include <QSqlRecord>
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
inline QStringList DumpDocumentTables()
{
    static const char *const tables[][2] = {
        {"djm", "pid"}, {"djd", "pid, xh"}, {"djm2", "pid"}, {"djd2", "pid, xh"}, {"djparams", "djtype"}, {"bala", "spno"}};
    QStringList out;
    for (const auto &t : tables) {
        SqlQuery q(QStringLiteral("select * from %1 order by %2").arg(QLatin1String(t[0]), QLatin1String(t[1])));
        q.exec();
        while (q.next()) {
            QStringList row{QLatin1String(t[0])};
            for (int i = 0; i < q.raw().record().count(); ++i)
                row << q.value(i).toString();
            out << row.join(QLatin1Char('|'));
        }
    }
    return out;
}
