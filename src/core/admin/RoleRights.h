#pragma once
// Rights of the operators: which navigation entries (rolelist) and which
// function buttons of a screen (rolelist2) each may use. Both are lists of what
// is allowed; the administrator "001" may use everything without rows. Only
// entries and buttons in use (flag 0) are offered.

#include <QList>
#include <QString>

struct Session;

namespace RoleRights {

// One navigation entry on the rights screen: "module->entry".
struct MenuItem {
    qint64 menuid = 0;
    QString text;
    bool held = false; // the operator holds the right
};

// One function button on the rights screen: "module->entry->function".
struct FuncItem {
    qint64 menuid = 0;
    qint64 funcid = 0;
    QString text;
    bool held = false;
};

// An operator whose rights are kept here, shown as "[operno]opername".
struct OperatorChoice {
    QString operno;
    QString text;
};
// Every operator but the administrator "001", in code order.
QList<OperatorChoice> OperatorChoices();

// The entries in use, by module and entry number; the buttons in use of entries
// in use, by entry and function number. `held` is false.
QList<MenuItem> MenuList();
QList<FuncItem> FuncList();

// Marks in `menus` and `funcs` the rights the operator holds.
void LoadRights(const QString &operno, QList<MenuItem> &menus, QList<FuncItem> &funcs);

// Stores the rights of the listed items as `held` says, in one transaction: a
// failure leaves every right as it was. Rows of entries or buttons not listed
// are left alone.
void SaveRights(const QString &operno, const QList<MenuItem> &menus, const QList<FuncItem> &funcs);

// One function button the acting operator may use on a screen.
struct AllowedFunction {
    qint64 funcid = 0;
    QString funccode; // "SAVE", "VIP", ...
    QString funcname;
    QString hotkey;
};

// The function buttons of the screen opened by navigation entry `menuid` that
// the operator may use, in function order: every button in use for the
// administrator, otherwise those with a rolelist2 row. Read each time the
// screen opens, so saved changes show at once.
QList<AllowedFunction> TillFunctionsFor(const Session &session, qint64 menuid);

} // namespace RoleRights
