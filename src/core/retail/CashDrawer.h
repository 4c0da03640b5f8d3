#pragma once
// The cash drawer behind the receipt printer: when it opens (a sale that took or gave back
// cash, or the drawer key) and the log of every opening with the operator and the time.

#include "Receipt.h"
#include "Session.h"

#include <QByteArray>

#include <QString>

namespace CashDrawer {

inline const QString ForSale = QStringLiteral("销售");
inline const QString ByKey = QStringLiteral("开钱箱");

// The stored sale took or gave back cash (a cash row of any amount but 0). Raises DbError.
bool SaleTakesCash(qint64 pid);
// One opening in the log (drawerlog): now, the operator, why, and the sale's number if any.
// Raises DbError.
void Log(const Session &session, const QString &reason, const QString &djno = QString());
// What the receipt printer gets after sale `pid` was saved: its receipt when the till prints
// after each sale, the drawer's pulse first when the sale took or gave back cash and the
// settings open the drawer (that opening logged). Empty: nothing to send. Raises DbError.
QByteArray AfterSale(qint64 pid, const ReceiptSettings &s, const Session &session);

} // namespace CashDrawer
