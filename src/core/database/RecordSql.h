#pragma once
// Statement helpers shared by the record operations (master data, opening balances, payment
// methods, reports): LIKE patterns, empty text, failure texts and the delete-with-checks pattern.

#include "CheckResult.h"
#include "Sql.h"

#include <QSqlQuery>
#include <QString>
#include <QVariantMap>
#include <functional>

// A LIKE pattern for "starts with `code`", the code's wildcards escaped (escape '\').
QString LikePrefix(const QString &code);
// Empty text bound for an empty input, so that a text column never gets NULL.
QVariant TextValue(const QString &s);
// `prefix` + "(" + the database's message + ")".
CheckResult Failure(const char *prefix, const QString &error, MsgKind kind);

// Deleting one master row: an empty key is refused with `emptyText` (when given), a key still
// in use with `inUseText`; then Question::ConfirmDelete is asked with `confirmText`; then
// `deleteSql` runs with :key. A database error gives "删除失败(...)" ("提示", error icon).
struct DeleteRule {
    const char *emptyText;
    std::function<bool(const QString &)> inUse;
    const char *inUseText;
    const char *confirmText;
    const char *deleteSql;
};
CheckResult DeleteChecked(const DeleteRule &rule, const QString &key, const Answers &yes);
