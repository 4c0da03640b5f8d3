#pragma once
// Runs a master-data operation the way the editors do: its Yes/No questions asked through
// Msg::Ask, a refusal shown with its caption and icon and the field it names focused.

#include "CheckResult.h"

#include <QHash>
#include <functional>

class QWidget;

CheckResult CheckedRun(QWidget *parent, const std::function<CheckResult(const Answers &)> &op,
                       const QHash<QString, QWidget *> &fields = {});
// The questions of a core operation, asked through Msg::Ask over `parent` (true = Yes).
std::function<bool(const CheckResult &)> AskUser(QWidget *parent);
// A refused result is shown (ShowRefusal) and the field it names among `fields` focused;
// true when that field was found. Other results show nothing.
bool ShowRefused(QWidget *parent, const CheckResult &r, const QHash<QString, QWidget *> &fields = {});
