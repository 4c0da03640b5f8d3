#include "CashDrawer.h"

#include "Checkout.h"
#include "MyFun.h"
#include "Sql.h"

#include <QDateTime>

namespace CashDrawer {

bool SaleTakesCash(qint64 pid)
{
    return SqlQuery::scalar(QStringLiteral("select count(*) from djsk where pid=:pid and skno=:cash and skje<>0"),
                            {{QStringLiteral(":pid"), pid}, {QStringLiteral(":cash"), Checkout::Cash}})
               .toLongLong() > 0;
}

void Log(const Session &session, const QString &reason, const QString &djno)
{
    SqlQuery::run(QStringLiteral("insert into drawerlog(opendate, operno, opername, reason, djno)"
                                 " values(:opendate, :operno, :opername, :reason, :djno)"),
                  {{QStringLiteral(":opendate"), MyFun::DateTimeText(QDateTime::currentDateTime())},
                   {QStringLiteral(":operno"), session.operNo},
                   {QStringLiteral(":opername"), session.operName},
                   {QStringLiteral(":reason"), reason},
                   {QStringLiteral(":djno"), TextOrNull(djno)}});
}

} // namespace CashDrawer
