#include "CheckedRun.h"

#include "MasterScreen.h"
#include "Messages.h"

#include <QLineEdit>

std::function<bool(const CheckResult &)> AskUser(QWidget *parent)
{
    return [parent](const CheckResult &q) { return Msg::Ask(q.message, parent); };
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
    const CheckResult r = RunAsking(op, AskUser(parent));
    ShowRefused(parent, r, fields);
    return r;
}
