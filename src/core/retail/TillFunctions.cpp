/*
 * Builds the till's function buttons from the functions that RoleRights allows for the session and
 * entry, and finds a button by key code.
 */
#include "TillFunctions.h"

#include "MyFun.h"
#include "RoleRights.h"

namespace TillFunctions {

QList<FuncButton> LoadFuncButtons(int menuid, const Session &session)
{
    // Which functions the operator may use is the rights' own question.
    QList<FuncButton> buttons;
    for (const RoleRights::AllowedFunction &f : RoleRights::TillFunctionsFor(session, menuid))
    {
        const int key = MyFun::KeyNameToCode(f.hotkey);
        // A hotkey name that maps to 0 has no key, so the button shows no hotkey text.
        buttons.append({f.funcname, TFuncItemObject(f.funccode, f.funcname, key), key ? f.hotkey : QString()});
    }
    return buttons;
}

int FindFuncByKey(const QList<FuncButton> &buttons, int key)
{
    // Key 0 means unbound, so it never matches buttons that have no key.
    if (key == 0)
        return -1;
    for (int i = 0; i < buttons.size(); ++i)
        if (buttons[i].item.key == key)
            return i;
    return -1;
}

} // namespace TillFunctions
