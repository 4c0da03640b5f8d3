#pragma once
// Members: the checks before a member row is stored, deleting, the member list with its
// detail pages, and points adjustments.

#include "CheckResult.h"
#include "RecordTable.h"
#include "Session.h"

#include <QDate>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class BulkRows;

struct MemberRow {
    QString membercode, membername, typeno, sex, phone, addr, email, sfz;
    QDate birthday;     // invalid: none
    double qcscore = 0; // opening points; kept as stored while the member is named on documents
    QString state = QStringLiteral("正常");
    QString mm;
    QString createdate; // read only: set to today when the member is added
};

namespace MemberData {

// The texts of the sex and state drop-down lists.
const QStringList &Sexes();  // "", "男", "女"
const QStringList &States(); // "正常", "禁用"

// Before a member row is stored, in the screen's order; may ask Question::DuplicateMember.
// A new member gets createdate = today (and a state "正常" when none is given).
CheckResult Save(const MemberRow &row, EditMode mode, const Answers &yes = {});
// The required fields (card number, name, type), the first one missing refused.
CheckResult CheckRequired(const MemberRow &row);
// Writes the row as it is: an insert (created today, no points or spending yet) or an update
// that keeps the points and spending, and the opening points of a member named on documents.
// Raises DbError.
void Write(const MemberRow &row, EditMode mode);
// Write for many rows (an import), inside the caller's transaction: the rows gather and
// finish() stores them in a few statements, each as Write stores it. `spent`: the spending a new
// member starts with (hjje).
class Writer {
public:
    Writer();
    ~Writer();
    void write(const MemberRow &row, EditMode mode, double spent = 0);
    void finish();

private:
    std::unique_ptr<BulkRows> m_bulk;
};
// "删除": refused for an empty code or a member named on documents; asks ConfirmDelete.
CheckResult Delete(const QString &membercode, const Answers &yes = {});
// Whether the opening points of a stored member may still change (not named on documents).
bool OpeningPointsEditable(const QString &membercode);
std::optional<MemberRow> Load(const QString &membercode);
// The stored rows of these codes (those that exist), read a few statements at a time.
QList<MemberRow> LoadMany(const QStringList &codes);

// The member list: members of the type `typeno` (any type when empty) whose card number,
// name or telephone contains `text` (no text filter when empty), by card number. Columns:
// membercode, membername, typeno, typename, sex, phone, addr, email, sfz, birthday,
// createdate, overdate, qcscore, hjscore, hjje, score (= current points), state, mm.
QSqlQuery List(const QString &typeno, const QString &text);
// The same list read a page at a time (RecordTable::loadPaged), in card number order.
PagedSource ListPages(const QString &typeno, const QString &text);
// The row of member `membercode` with the columns above (none when it is gone).
QSqlQuery ListRow(const QString &membercode);
QString SelectSql(); // the select list above over "member m left join membertype t"

// Retail sale lines of the member (djdate, djno, spno, spname, spmodal, spdw, sl, price, je,
// opertype), oldest first; limited to the days from..to when both dates are valid.
QSqlQuery Consumption(const QString &membercode, const QDate &from = {}, const QDate &to = {});
// The member's points adjustments (addate, ad_psn, adscore, admm), oldest first; limited to
// the days from..to when both dates are valid.
QSqlQuery Adjustments(const QString &membercode, const QDate &from = {}, const QDate &to = {});

// Remark texts offered by the adjustment dialog.
const QStringList &AdjustRemarks(); // "增加积分", "减少积分", "积分清零"
// "确定(F2)" of the adjustment dialog: refuses a value of 0 ("调整积分不能为0").
CheckResult CheckAdjustment(double value);
// Records a points adjustment in one transaction: a memberadjust row (now, made by `who`)
// and hjscore += value. Refuses 0; a failure is "保存失败(...)" ("错误") with nothing changed.
CheckResult AdjustPoints(const Session &who, const QString &membercode, double value, const QString &remark);

} // namespace MemberData
