#include "CoreCall.h"

#include "Messages.h"
#include "Sql.h"

bool CoreCall(QWidget *parent, const std::function<void()> &action, const QString &failurePrefix)
{
    QString text;
    try {
        action();
        return true;
    } catch (const std::exception &e) {
        text = ExceptionText(e);
    } catch (...) {
        text = QStringLiteral("未知错误");
    }
    // Shown only after the stack (and with it every transaction guard) has unwound.
    Msg::Error(failurePrefix.isEmpty() ? text : failurePrefix + QLatin1Char('(') + text + QLatin1Char(')'), parent);
    return false;
}
