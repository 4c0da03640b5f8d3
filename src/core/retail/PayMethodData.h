#pragma once
// Payment methods of the till (sktype): the checks before a method is stored, and deleting.
// A new method is offered at checkout at once: it is stored with its stop flag "F".

#include "CheckResult.h"

#include <QList>
#include <QString>

struct PayMethodRow {
    QString skno, skname;
    int xh = 11;
    QString shift;  // "", "Shift", "Alt", "Ctrl"
    QString hotkey; // "", "F1" … "F12"
    QString stopflag = QStringLiteral("F");
    QString jfflag = QStringLiteral("F");
    QString zlflag = QStringLiteral("F");
    QString btnflag = QStringLiteral("T");
    QString sysflag = QStringLiteral("F");
    double score = 0;

    bool isCash() const { return skno.compare(QLatin1String("CASH"), Qt::CaseInsensitive) == 0; }
};

namespace PayMethodData {

QList<PayMethodRow> Rows(); // by display order
// Before a row is stored: "编码不能为空", "名称不能为空", "编码已存在" (adding), "快捷键定义重复";
// refusals show with "提示" and the error icon. Cash keeps no key, is never stopped and
// always gives change.
CheckResult Save(const PayMethodRow &row, EditMode mode);
// "系统默认，不允许删除！", "正在使用，不允许删除！", then asks Question::ConfirmDelete.
CheckResult Delete(const QString &skno, const Answers &yes = {});

} // namespace PayMethodData
