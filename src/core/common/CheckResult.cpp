/*
 * Builds the results that operations return, runs the ask-and-retry loop, checks date ranges and
 * reads the code out of "[code]name" texts.
 */
#include "CheckResult.h"

#include <QDate>

QString CheckResult::caption() const
{
    switch (kind) {
    case MsgKind::Error:
        return QStringLiteral("错误");
    case MsgKind::Ask:
        return QStringLiteral("询问");
    case MsgKind::Plain:
        return QString();
    // Info and Refuse both land here and share the "提示" caption.
    default:
        return QStringLiteral("提示");
    }
}

CheckResult CheckResult::Refuse(const QString &message, MsgKind kind, const QString &focusField)
{
    CheckResult r;
    r.status = Refused;
    r.message = message;
    r.kind = kind;
    r.focusField = focusField;
    return r;
}

CheckResult CheckResult::Ask(Question question, const QString &message)
{
    CheckResult r;
    r.status = Asking;
    r.message = message;
    r.kind = MsgKind::Ask;
    r.question = question;
    return r;
}

// Status stays at its default Ok; only the message and kind are set.
CheckResult CheckResult::Tell(const QString &message, MsgKind kind)
{
    CheckResult r;
    r.message = message;
    r.kind = kind;
    return r;
}

CheckResult RunAsking(const std::function<CheckResult(const Answers &)> &op,
                      const std::function<bool(const CheckResult &)> &ask)
{
    // Gains one Yes per pass, and op runs again from the start with all of them.
    Answers yes;
    for (;;) {
        CheckResult r = op(yes);
        // A question that was already answered Yes and is asked again is returned as it stands, so
        // an operation that keeps asking cannot loop forever.
        if (!r.asking() || yes.contains(r.question))
            return r;
        if (!ask(r)) {
            r.status = CheckResult::Cancelled;
            return r;
        }
        yes << r.question;
    }
}

CheckResult CheckDateRange(const QDate &start, const QDate &end)
{
    // An invalid date on either side passes, so a range that is open at one end is accepted.
    if (start.isValid() && end.isValid() && start > end)
        return CheckResult::Refuse(QStringLiteral("开始日期不能大于终止日期"), MsgKind::Refuse, QStringLiteral("sdt"));
    return CheckResult::Done();
}

QString CodeNameText(const QString &code, const QString &name)
{
    return QLatin1Char('[') + code + QLatin1Char(']') + name;
}

QString CodeOfText(const QString &text)
{
    if (!text.startsWith(QLatin1Char('[')))
        return QString();
    // "[01]Tea" gives end 3 and mid(1, 2) "01"; "[]x" gives an empty code.
    const int end = text.indexOf(QLatin1Char(']'));
    return end < 0 ? QString() : text.mid(1, end - 1);
}
