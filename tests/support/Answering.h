#pragma once
// Runs an operation that may ask Yes/No questions, answering every one with `answer`, as the
// screens do through the message service; the questions asked are added to *asked.

#include "CheckResult.h"

#include <QStringList>

template <class Op>
CheckResult Answering(Op op, bool answer, QStringList *asked = nullptr)
{
    return RunAsking(op, [&](const CheckResult &q) {
        if (asked)
            *asked << q.message;
        return answer;
    });
}
