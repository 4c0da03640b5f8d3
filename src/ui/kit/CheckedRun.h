#pragma once
// The screen side of the core's CheckResult, the one way the core tells and asks the user:
// messages shown through the message service with their caption and icon, questions asked
// Yes/No, and after a refusal the field it names focused.

#include "CheckResult.h"

#include <QHash>
#include <functional>

class QWidget;

// Shows a message (a refusal, an error or a notice) or asks a question; true for Yes and
// after any message that is not a question. Nothing for a result without a message.
bool ShowCheck(QWidget *parent, const CheckResult &r);

// A prompt over `parent`: for an editor of the core that talks to the user while it works,
// and for the questions of an operation run through RunAsking.
Prompt ScreenPrompt(QWidget *parent);

// Shows a refused result (caption "提示" or "错误", information or error icon); nothing for
// other results.
void ShowRefusal(QWidget *parent, const CheckResult &r);

// Runs an operation the way the editors do: its Yes/No questions asked, a refusal shown and
// the field it names (by column) focused. A database failure inside is shown as "错误".
CheckResult CheckedRun(QWidget *parent, const std::function<CheckResult(const Answers &)> &op,
                       const QHash<QString, QWidget *> &fields = {});

// A refused result is shown (ShowRefusal) and the field it names among `fields` focused;
// true when that field was found. Other results show nothing.
bool ShowRefused(QWidget *parent, const CheckResult &r, const QHash<QString, QWidget *> &fields = {});
