#pragma once
// Member types: how a member of the type is priced and earns points.

#include "CheckResult.h"

#include <QList>
#include <QPair>
#include <QSqlQuery>
#include <QString>

struct MemberTypeRow {
    QString typeno, typename_;
    QString zktype = QStringLiteral("ZK");  // pricing mode key
    double zkd = 1;                         // discount factor for "ZK"
    QString jftype = QStringLiteral("NOT"); // points mode key
    double jfrate = 1;                      // yuan per point for "JE"
};

namespace MemberTypeData {

// Keys and their texts for the two drop-down lists, in display order.
const QList<QPair<QString, QString>> &PricingModes(); // ZK 使用折扣, VIP 使用会员价, LS 使用零售价, XS 使用批发价
const QList<QPair<QString, QString>> &PointsModes(); // NOT 不参加积分, JE 按销售额积分, SP 按单品积分

// Every type in code order (typeno, typename, zkd, zktype, jfrate, jftype): the editor's grid,
// the member screen's filter and the type picker.
QSqlQuery List();
QList<MemberTypeRow> Rows();
// Before a row is stored (a new row: MemberTypeRow{} carries the defaults). Refusals show
// with "提示" and the error icon. A modified row keeps its code.
CheckResult Save(const MemberTypeRow &row, EditMode mode);
// "删除": refused while members have the type; asks Question::ConfirmDelete ("确认要删除吗？").
CheckResult Delete(const QString &typeno, const Answers &yes = {});

} // namespace MemberTypeData
