/*
 * Builds LIKE prefix patterns, text values that are never NULL and refusal results carrying the
 * database's message. It also runs a guarded delete in a fixed order: an empty key is refused
 * first, then a key still in use, then the confirmation is asked, and only then does the statement
 * run.
 */
#include "RecordSql.h"

#include "Sql.h"

QString LikePrefix(const QString &code)
{
    return LikeContains(code).mid(1);
}

QVariant TextValue(const QString &s)
{
    return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s);
}

CheckResult Failure(const char *prefix, const QString &error, MsgKind kind)
{
    return CheckResult::Refuse(QString::fromUtf8(prefix) + QLatin1Char('(') + error + QLatin1Char(')'), kind);
}

CheckResult DeleteChecked(const DeleteRule &rule, const QString &key, const Answers &yes)
{
    if (rule.emptyText && key.isEmpty())
        return CheckResult::Refuse(QString::fromUtf8(rule.emptyText));
    // The in-use check and the delete share one try, so a DbError from either becomes the same
    // 删除失败 refusal.
    try {
        if (rule.inUse(key))
            return CheckResult::Refuse(QString::fromUtf8(rule.inUseText));
        if (!yes.contains(Question::ConfirmDelete))
            return CheckResult::Ask(Question::ConfirmDelete, QString::fromUtf8(rule.confirmText));
        SqlQuery::run(QString::fromLatin1(rule.deleteSql), {{QStringLiteral(":key"), key}});
    } catch (const DbError &e) {
        return Failure("删除失败", e.message(), MsgKind::Refuse);
    }
    return CheckResult::Done();
}
