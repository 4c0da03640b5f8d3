#pragma once
// The navigation entries an operator may use, read from modules / menus / rolelist,
// and the plain objects that carry one entry or one button of a button column.

#include "FuncItem.h"
#include <QList>
#include <QString>

// One navigation entry built from a menus row.
struct TMyItemObject {
    qint64 menuid = 0;
    QString caption;   // menuname
    QString className; // classname
    QString showType;  // "IN" page, "MD" dialog
    int imageIndex = 0;
    QString menuType; // "T": built-in action
};

struct NavGroup {
    qint64 moduleid = 0;
    QString caption;
    int imageIndex = 0;
    bool isHelp = false; // "系统帮助": filled by the program, not from menus
    QList<TMyItemObject> items;
};

namespace Navigation {

extern const QString AdminOperNo;   // "001": may use every entry
extern const QString HelpGroupName; // "系统帮助"

// Every module in moduleid order with the entries (flag 0) the operator may use, in menuid
// order. The help group comes without entries.
QList<NavGroup> LoadNavigation(const QString &operNo);

// The entries of one module the operator may use.
QList<TMyItemObject> ModuleEntries(qint64 moduleid, const QString &operNo);

// True when the operator holds a rolelist row for the entry.
bool HasMenuRight(qint64 menuid, const QString &operNo);

} // namespace Navigation
