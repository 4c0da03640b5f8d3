/*
 * Looks up an operator by number and checks a typed password against the stored value through
 * Password. When Password reports that the stored value needs an upgrade, it rewrites that value
 * with a fresh hash.
 */
#include "OperLogin.h"

#include "Password.h"
#include "Session.h"
#include "Sql.h"

namespace OperLogin {

std::optional<OperatorRow> FindOperator(const QString &code)
{
    // An empty code returns no operator without querying.
    if (code.isEmpty())
        return std::nullopt;
    SqlQuery q(QStringLiteral("select operno, opername, pwd from operator where operno=:operno"));
    q.bind(QStringLiteral(":operno"), code).exec();
    if (!q.next())
        return std::nullopt;
    return OperatorRow{q.toString(0), q.toString(1), q.toString(2)};
}

bool CheckPassword(const OperatorRow &op, const QString &typed)
{
    switch (Password::Verify(op.pwd, typed)) {
    case Password::Check::Wrong:
        return false;
    case Password::Check::Ok:
        return true;
    case Password::Check::OkNeedsUpgrade:
        // Errors from this update are not caught here. They reach the caller even though the
        // password was right.
        SqlQuery::run(QStringLiteral("update operator set pwd=:pwd where operno=:operno"),
                      {{QStringLiteral(":pwd"), Password::Hash(typed)}, {QStringLiteral(":operno"), op.operno}});
        return true;
    }
    // Reached only for a Check value outside the three cases above.
    return false;
}

} // namespace OperLogin
