#pragma once
// The goods catalogue: saving and deleting goods with the checks of the goods dialog and
// the catalogue screen, and the catalogue's list.

#include "CheckResult.h"

#include <QHash>
#include <QSqlQuery>
#include <QString>
#include <memory>
#include <optional>

class BulkRows;
class SqlQuery;

struct GoodsRow {
    QString spno, spname, spmodal, spdw, hlpcode, barcode;
    QString typeno;  // category code (CodeOfText of the category field)
    QString brandno; // may be empty
    double inprice = 0, xsprice = 0, lsprice = 0, vipprice = 0, score = 0;
    QString mm;
    QString typename_, brandname; // filled by Load for the dialog's "[code]name" fields; not stored
};

namespace GoodsData {

// "添加" on the catalogue with the category `code` selected: refused on the root.
CheckResult CanAdd(const QString &categoryCode);
// "保存(&S)" of the goods dialog: the checks in the dialog's order, then the row is written.
// May ask Question::DuplicateGoods. An empty help code is filled from the name's pinyin
// initials (row.hlpcode then holds what was stored). Prices and points are kept to 2 decimals.
CheckResult Save(GoodsRow &row, EditMode mode, const Answers &yes = {});
// The dialog's required fields (code, name, category), the first one missing refused.
CheckResult CheckRequired(const GoodsRow &row);
// Writes the row as it is (an insert or an update by code), inside the caller's checks;
// raises DbError, "商品不存在" for an update that finds no row.
void Write(const GoodsRow &row, EditMode mode);

// Write for many rows (an import), inside the caller's transaction: each statement prepared
// once. `bulk`: the rows are gathered and stored some thousands at a time, every change and
// every new goods of a part at once, the last part by finish() (raising "商品不存在" when goods
// to change are gone). An import's rows are stored while its file is still being read.
class GoodsWriter {
public:
    explicit GoodsWriter(bool bulk = false);
    ~GoodsWriter();
    void write(const GoodsRow &row, EditMode mode);
    void finish();
    // The stored row of `spno` (its own columns, without the names of its category and brand).
    std::optional<GoodsRow> stored(const QString &spno);
    // Reads the stored rows of these codes at once, a few statements for many goods; stored()
    // answers them from here until the next fetch.
    void fetch(const QStringList &spnos);

private:
    void storeGathered();
    std::unique_ptr<BulkRows> m_bulk;
    std::unique_ptr<::SqlQuery> m_insertOne, m_update, m_load;
    QHash<QString, GoodsRow> m_fetched; // by code as stored
};
// "删除": refused for an empty code or goods in use; asks Question::ConfirmDelete.
CheckResult Delete(const QString &spno, const Answers &yes = {});
std::optional<GoodsRow> Load(const QString &spno);
// The dialog's fields after an item was added: code, name, model, help code, barcode and
// remark empty, the four prices 0; unit, category, brand and points kept for the next item.
GoodsRow NextAfterAdd(const GoodsRow &saved);

// The catalogue's list: goods of the category `code` and every category below it (all goods
// for the root's empty code), in code order. Columns: spno, spname, spmodal, spdw, hlpcode,
// barcode, typeno, typename, brandno, brandname, inprice, xsprice, lsprice, vipprice, score, mm.
QSqlQuery ListByCategory(const QString &code);
// The row of goods `spno` with the columns above (none when it is gone).
QSqlQuery ListRow(const QString &spno);
// The select list above, "from goods g left join goodstype t ... left join brand b ...".
QString SelectSql();

} // namespace GoodsData
