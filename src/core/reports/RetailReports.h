#pragma once
// The retail queries and summaries over the saved retail sales: the documents with their
// lines and payments ("零售单据查询"), the payment rows ("零售收款明细表"), payments per day,
// operator and method ("零售收款统计"), the goods lines ("商品零售明细表") and the goods
// totals ("商品零售汇总表"). Typed filters match exactly; a category filter takes the category
// and every category below it. A reversed date range gives no rows.

#include "Report.h"

namespace RetailReports {

Report Documents(const ReportFilter &f);      // filters: djno, oper, membercode; carries pid
Report DocumentLines(qint64 pid);             // the lines of one sale
Report DocumentPayments(qint64 pid);          // the payment rows of one sale
Report Payments(const ReportFilter &f);       // filters: skno, oper
Report PaymentSummary(const ReportFilter &f); // filters: skno, oper
Report GoodsLines(const ReportFilter &f);     // filters: typeno, brandno, spno, djno
Report GoodsSummary(const ReportFilter &f);   // filters: typeno, brandno

// The payment methods for the "收款方式" list: (skno, skname) in code order.
QList<QPair<QString, QString>> PayMethods();

} // namespace RetailReports

namespace Reports {
// The reports jxc-admin can export, by name ("kcqry", "kcsumcb", "spmlb", "djlsqry",
// "lsskqry", "lssksum", "lsspqry", "lsspsum"), with what each is.
QList<QPair<QString, QString>> ExportNames();
// The report of that name over the filter; false when there is no such name.
bool Run(const QString &name, const ReportFilter &f, Report *out);
} // namespace Reports
