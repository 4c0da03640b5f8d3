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
        Msg::Show(r.caption(), r.message, r.kind == MsgKind::Info ? MsgIcon::Information : MsgIcon::Error, parent);
    return true;
}

Prompt ScreenPrompt(QWidget *parent)
{
    return [w = QPointer<QWidget>(parent)](const CheckResult &r) { return ShowCheck(w, r); };
}

void ShowRefusal(QWidget *parent, const CheckResult &r)
{
    if (r.status == CheckResult::Refused)
        ShowCheck(parent, r);
}

CheckResult CheckedRun(QWidget *parent, const std::function<CheckResult(const Answers &)> &op,
                       const QHash<QString, QWidget *> &fields)
{
    CheckResult r = CheckResult::Refuse(QString(), MsgKind::Error);
    if (!CoreCall(parent, [&] { r = RunAsking(op, [parent](const CheckResult &q) { return ShowCheck(parent, q); }); }))
        return r; // the failure was shown; report it as refused so nothing goes on
    if (r.status != CheckResult::Refused)
        return r;
    ShowRefusal(parent, r);
    if (QWidget *w = fields.value(r.focusField)) {
        w->setFocus(Qt::OtherFocusReason);
        if (auto *e = qobject_cast<QLineEdit *>(w))
            e->end(false);
    }
    return r;
}
