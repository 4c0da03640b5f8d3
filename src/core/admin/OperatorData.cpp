/*
 * Keeps the operator table. Add and ChangePassword check their input and the typed password pair
 * before writing, storing an empty string for no password and a Password::Hash otherwise. Delete
 * checks protection, then use, then confirmation, and returns Ask until Question::ConfirmDelete is
 * answered. List and ClearPassword are single statements.
 */
#include "OperatorData.h"

#include "DBFun.h"
#include "Password.h"
#include "Session.h"
#include "Sql.h"

namespace OperatorData {

// The operator protected from deletion; compared exactly, letter case counts.
static const QString ProtectedName = QStringLiteral("admin");

QSqlQuery List()
{
    return OpenList(QStringLiteral("select operno, opername from operator order by operno"));
}

CheckResult Add(const QString &operno, const QString &opername, const QString &pwd, const QString &pwd1)
{
    if (opername.isEmpty())
        return CheckResult::Refuse(QStringLiteral("请输入操作员名称"), MsgKind::Refuse, QStringLiteral("opername"));
    if (pwd != pwd1)
        return CheckResult::Refuse(QStringLiteral("两次输入的密码不一致"), MsgKind::Refuse, QStringLiteral("pwd"));
    // Both columns compare without regard to letter case.
    const bool clash = SqlQuery::scalar(QStringLiteral("select 1 from operator where operno=:no or opername=:name"),
                                        {{QStringLiteral(":no"), operno}, {QStringLiteral(":name"), opername}})
                           .isValid();
    // scalar gives an invalid QVariant when no row matches, so any row matching either the code or
    // the name refuses the add.
    if (clash)
        return CheckResult::Refuse(QStringLiteral("编码或名称已存在！"), MsgKind::Refuse, QStringLiteral("operno"));
    // A null code is stored as an empty string, and an empty password as an empty string rather
    // than a hash, the stored value that means no password.
    SqlQuery::run(QStringLiteral("insert into operator(operno, opername, pwd) values(:no, "
                                 ":name, :pwd)"),
                  {{QStringLiteral(":no"), operno.isNull() ? QStringLiteral("") : operno},
                   {QStringLiteral(":name"), opername},
                   {QStringLiteral(":pwd"), pwd.isEmpty() ? QStringLiteral("") : Password::Hash(pwd)}});
    return CheckResult::Done();
}

CheckResult Delete(const QString &operno, const Answers &yes)
{
    const QVariant name = SqlQuery::scalar(QStringLiteral("select opername from operator where operno=:no"),
                                           {{QStringLiteral(":no"), operno}});
    // An unknown code counts as done, so deleting the same operator twice is harmless.
    if (!name.isValid())
        return CheckResult::Done(); // already gone
    const QString opername = name.toString();
    if (opername == ProtectedName)
        return CheckResult::Refuse(QStringLiteral("此操作员不能被删除！"));
    // Both refusals come before the confirmation, so the user is never asked about an operator
    // that cannot be deleted.
    if (DBFun::OperatorInUse(opername))
        return CheckResult::Refuse(QStringLiteral("正在使用，不允许删除！"));
    if (!yes.contains(Question::ConfirmDelete))
        return CheckResult::Ask(Question::ConfirmDelete, QStringLiteral("确认要删除该操作员吗？"));
    try {
        SqlQuery::run(QStringLiteral("delete from operator where operno=:no"), {{QStringLiteral(":no"), operno}});
    } catch (const DbError &) {
        // Any database error on the delete is reported as the operator being in use.
        return CheckResult::Refuse(QStringLiteral("操作员正在使用！"), MsgKind::Refuse);
    }
    return CheckResult::Done();
}

void ClearPassword(const QString &operno)
{
    SqlQuery::run(QStringLiteral("update operator set pwd='' where operno=:no"), {{QStringLiteral(":no"), operno}});
}

CheckResult ChangePassword(const Session &session, const QString &oldPwd, const QString &pwd, const QString &pwd1)
{
    if (pwd != pwd1)
        return CheckResult::Refuse(QStringLiteral("两次输入的密码不一致"), MsgKind::Refuse, QStringLiteral("pwd"));
    SqlQuery q(QStringLiteral("select pwd from operator where operno=:no"));
    q.bind(QStringLiteral(":no"), session.operNo).exec();
    // A missing row for the session's operator is refused like a wrong old password; any Verify
    // result other than Wrong lets the change through.
    if (!q.next() || Password::Verify(q.toString(0), oldPwd) == Password::Check::Wrong)
        return CheckResult::Refuse(QStringLiteral("输入的旧密码不正确"), MsgKind::Refuse, QStringLiteral("oldpwd"));
    SqlQuery::run(QStringLiteral("update operator set pwd=:pwd where operno=:no"),
                  {{QStringLiteral(":pwd"), pwd.isEmpty() ? QStringLiteral("") : Password::Hash(pwd)},
                   {QStringLiteral(":no"), session.operNo}});
    return CheckResult::Done();
}

} // namespace OperatorData
