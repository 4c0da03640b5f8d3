#pragma once
// The till's function buttons (menus2 rows of the screen's entry), as far as the operator may
// use them, and the functions' codes.

#include "Checkout.h"
#include "Session.h"

#include <QList>

namespace TillFunctions {

inline const QString Save = QStringLiteral("SAVE"), Clear = QStringLiteral("CLEAR"), Vip = QStringLiteral("VIP"),
                     Del = QStringLiteral("DEL"), Zk = QStringLiteral("ZK"), Sl = QStringLiteral("SL"),
                     Dis = QStringLiteral("DIS"), Price = QStringLiteral("PRICE"), Back = QStringLiteral("BACK"),
                     Free = QStringLiteral("FREE"), Up = QStringLiteral("UP"), Prt = QStringLiteral("PRT"),
                     Drawer = QStringLiteral("DRAWER"); // opens the cash drawer (a right of its own)

// The buttons of entry `menuid` in function order, rows in use only (flag 0); an operator other
// than the administrator gets only the functions granted to him in rolelist2.
QList<FuncButton> LoadFuncButtons(int menuid, const Session &session);
// The first button bound to `key` (modifiers are not compared on the till); -1 when none.
int FindFuncByKey(const QList<FuncButton> &buttons, int key);

} // namespace TillFunctions
