#pragma once
// One button of a data-driven button column: a till function (menus2) or a payment method (sktype).

#include <QString>

struct TFuncItemObject {
    TFuncItemObject(const QString &code = QString(), const QString &name = QString(), int key = 0, int shift = 255,
                    const QString &jfflag = QString(), const QString &zlflag = QString())
        : code(code), name(name), key(key), shift(shift), jfflag(jfflag), zlflag(zlflag)
    {
    }
    QString code;    // function code (menus2.funccode) or payment method (sktype.skno)
    QString name;    // function or method name
    int key = 0;     // Qt key code (KeyNameToCode), 0 for none
    int shift = 255; // modifier index (ShiftNameToIndex): 0 Shift, 1 Alt, 2 Ctrl, 255 none
    QString jfflag;  // "T": payments by this method earn no points
    QString zlflag;  // "T": this method gives no change
};
