#pragma once
// Data initialisation: empties the business data for a fresh start. Always
// every document, stock balance, cost period and points adjustment, with
// document numbering and the members' points back at 0; on request the goods,
// brands, vendors, members and operators as well.

#include "CheckResult.h"

namespace InitData {

struct Choice {
    bool brand = false;  // 品牌信息
    bool seller = false; // 厂商档案 (and vendor categories)
    bool goods = false;  // 商品目录 (and goods categories)
    bool member = false; // 会员信息 (and member types)
    bool oper = false;   // 操作员信息: every right, every operator but the one named admin
};

// Asks Question::ConfirmInit ("数据删除后将不可恢复，继续吗？"), then runs
// everything in one transaction: all or nothing. A failure gives "删除失败"
// ("错误") with the data as before.
CheckResult Run(const Choice &choice, const Answers &yes = {});

} // namespace InitData
