/*
 * Turns a CheckResult into what the user sees. A question goes to Msg::Ask. Any other message goes
 * to Msg::Show, with an information icon for Info or Plain and an error icon otherwise. CheckedRun
 * runs the operation inside CoreCall, with ScreenPrompt answering its questions, then shows a
 * refusal and focuses the field it names.
 */
#include "CheckedRun.h"

#include "CoreCall.h"
#include "Messages.h"

#include <QLineEdit>
#include <QPointer>

bool ShowCheck(QWidget *parent, const CheckResult &r)
{
    if (r.asking())
        return Msg::Ask(r.message, parent);
    if (!r.message.isEmpty())
        Msg::Show(r.caption(), r.message, r.kind == MsgKind::Info || r.kind == MsgKind::Plain ? MsgIcon::Information : MsgIcon::Error, parent);
    return true;
}

Prompt ScreenPrompt(QWidget *parent)
{
    // A QPointer holds the parent, so a prompt that outlives its screen passes a null parent
    // instead of a dangling pointer.
    return [w = QPointer<QWidget>(parent)](const CheckResult &r) { return ShowCheck(w, r); };
}

void ShowRefusal(QWidget *parent, const CheckResult &r)
{
    if (r.status == CheckResult::Refused)
        ShowCheck(parent, r);
}

bool ShowRefused(QWidget *parent, const CheckResult &r, const QHash<QString, QWidget *> &fields)
{
    if (r.status != CheckResult::Refused)
        return false;
    ShowRefusal(parent, r);
    QWidget *w = fields.value(r.focusField);
    if (!w)
        return false;
    w->setFocus(Qt::OtherFocusReason);
    if (auto *e = qobject_cast<QLineEdit *>(w))
        e->end(false);
    return true;
}

CheckResult CheckedRun(QWidget *parent, const std::function<CheckResult(const Answers &)> &op,
                       const QHash<QString, QWidget *> &fields)
{
    CheckResult r = CheckResult::Refuse(QString(), MsgKind::Error);
    if (!CoreCall(parent, [&] { r = RunAsking(op, ScreenPrompt(parent)); }))
        return r; // the failure was shown; report it as refused so nothing goes on
    ShowRefused(parent, r, fields);
    return r;
}
