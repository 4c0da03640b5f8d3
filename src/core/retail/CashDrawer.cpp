/*
 * Decides and records drawer openings after a sale. SaleTakesCash checks the stored payment rows
 * (djsk) for a non-zero cash row, Log writes one drawerlog row, and AfterSale combines the two
 * with the receipt settings to produce the bytes for the printer.
 */
#include "CashDrawer.h"

#include "Checkout.h"
#include "MyFun.h"
#include "ReceiptBytes.h"
#include "Sql.h"

#include <QDateTime>

namespace CashDrawer {

bool SaleTakesCash(qint64 pid)
{
    // Change rows are negative cash rows, so they count here as well.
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

QByteArray AfterSale(qint64 pid, const ReceiptSettings &s, const Session &session)
{
    // When the settings do not print directly, nothing is loaded or logged.
    if (!s.direct())
        return QByteArray();
    const std::optional<Receipt> r = Receipts::Load(pid);
    if (!r)
        return QByteArray();
    // The cash check runs only when the settings open the drawer. The opening is logged before the
    // bytes are returned.
    const bool drawer = s.openDrawer && SaleTakesCash(pid);
    if (drawer)
        Log(session, ForSale, r->djno);
    if (s.printAfterSale)
        return ReceiptBytes::Render(*r, s.paperMm, drawer);
    // A drawer opening without a printed receipt sends only the pulse.
    return drawer ? ReceiptBytes::DrawerOnly() : QByteArray();
}

} // namespace CashDrawer
