#pragma once
// Operators (who may log in) and their passwords. Passwords are kept only as
// Argon2id hashes; an empty stored value means "no password".

#include "CheckResult.h"

#include <QSqlQuery>
#include <QString>

struct Session;

namespace OperatorData {

// Every operator in code order (columns operno, opername): the operator list.
QSqlQuery List();

// "创建": refuses an empty name, two different passwords and a code or name
// already used (ignoring letter case); otherwise stores the operator with the
// hash of the password. An empty code is accepted.
CheckResult Add(const QString &operno, const QString &opername, const QString &pwd, const QString &pwd1);

// "删除": the operator named exactly "admin" is never deleted, nor one whose
// name is the maker of a document; asks Question::ConfirmDelete
// ("确认要删除该操作员吗？"). The operator's rights rows stay (a new operator
// with the same code gets them).
CheckResult Delete(const QString &operno, const Answers &yes = {});

// "清空密码": the operator logs in with an empty password afterwards.
void ClearPassword(const QString &operno);

// The acting operator changes his own password: the new one typed twice alike,
// the old one checked against the stored hash. Takes effect at the next log-in.
CheckResult ChangePassword(const Session &session, const QString &oldPwd, const QString &pwd, const QString &pwd1);

} // namespace OperatorData
