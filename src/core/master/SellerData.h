#pragma once
// Vendors: the checks before a vendor row is stored, deleting a vendor, and the vendor list.

#include "CheckResult.h"

#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class BulkRows;

struct SellerRow {
    QString sellerno, sellername, hlpcode, typeno, addr, phone, psn, postno, bank, accno, taxno, mm;
};

namespace SellerData {

// "添加" on the vendor screen with the category `code` selected: refused on the root. The
// new row starts in that category (SellerRow{.typeno = code}).
CheckResult CanAdd(const QString &categoryCode);
// Before a vendor row is stored, in the screen's order; may ask Question::DuplicateSeller.
// An empty help code is filled from the name's pinyin initials (row.hlpcode then holds it).
CheckResult Save(SellerRow &row, EditMode mode, const Answers &yes = {});
// The required fields (code, name, category), the first one missing refused.
CheckResult CheckRequired(const SellerRow &row);
// Writes the row as it is (insert, or update by code); raises DbError.
void Write(const SellerRow &row, EditMode mode);
// Write for many rows (an import), inside the caller's transaction: the rows gather and
// finish() stores them in a few statements, each as Write stores it.
class Writer {
public:
    Writer();
    ~Writer();
    void write(const SellerRow &row, EditMode mode);
    void finish();

private:
    std::unique_ptr<BulkRows> m_bulk;
};
// "删除": refused for an empty code or a vendor named on documents; asks ConfirmDelete.
CheckResult Delete(const QString &sellerno, const Answers &yes = {});
std::optional<SellerRow> Load(const QString &sellerno);
// The stored rows of these codes (those that exist), read a few statements at a time.
QList<SellerRow> LoadMany(const QStringList &codes);

// Vendors of the category `code` and every category below it (all for the root), in code
// order. Columns: sellerno, sellername, hlpcode, typeno, typename, addr, phone, psn, postno,
// bank, accno, taxno, mm, qcje.
QSqlQuery ListByCategory(const QString &code);
// The row of vendor `sellerno` with the columns above (none when it is gone).
QSqlQuery ListRow(const QString &sellerno);
// The select list above over "seller s left join sellertype t".
QString SelectSql();

} // namespace SellerData
