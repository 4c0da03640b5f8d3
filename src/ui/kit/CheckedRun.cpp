#include "CheckedRun.h"

#include "MasterScreen.h"
#include "Messages.h"

#include <QLineEdit>

CheckResult CheckedRun(QWidget *parent, const std::function<CheckResult(const Answers &)> &op,
                       const QHash<QString, QWidget *> &fields)
{
    const CheckResult r = RunAsking(op, [parent](const CheckResult &q) { return Msg::Ask(q.message, parent); });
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
