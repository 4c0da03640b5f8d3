#pragma once
// Runs a master-data operation the way the editors do: its Yes/No questions asked through
// Msg::Ask, a refusal shown with its caption and icon and the field it names focused.

#include "CheckResult.h"

#include <QHash>
#include <functional>

class QWidget;

CheckResult CheckedRun(QWidget *parent, const std::function<CheckResult(const Answers &)> &op,
                       const QHash<QString, QWidget *> &fields = {});
