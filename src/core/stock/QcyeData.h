#pragma once
// Opening balances: the opening quantity and value of each goods in bala (qcsl, qcje),
// editable only while no document exists.

#include "CheckResult.h"

#include <QSqlQuery>
#include <QString>
#include <functional>
#include <memory>

class BulkRows;

struct QcyeRow {
    QString spno;
    double qcsl = 0;
    double qcje = 0;
};

namespace QcyeData {

// True once a document exists ("系统已开始业务，不允许操作" for every change).
bool Frozen();
// Every bala row by goods code with the goods' details: spno, qcsl, qcje, spname, spmodal,
// spdw, barcode (empty details for a code missing from goods).
QSqlQuery List();
// Storing a row: `originalSpno` is the stored row's code (empty for a new row). Refusals in
// order: documents exist; no goods code ("请选择商品", error icon); unknown goods ("商品不存在",
// error icon); new row or changed code whose goods has a row already ("商品已存在").
// The quantity and the amount are kept to 2 decimals.
// The lists showing opening balances follow the change.
CheckResult Store(const QString &originalSpno, const QcyeRow &row);
// Storing many rows (an import), inside the caller's transaction: each row refused as Store
// refuses it, the stored goods and opening rows asked through `goodsExists` and `rowExists`
// (what the caller read once); the rows that pass gather and finish() stores them in a few
// statements. A row keeps its code.
class Writer {
public:
    using Exists = std::function<bool(const QString &spno)>;
    Writer(Exists goodsExists, Exists rowExists);
    ~Writer();
    CheckResult store(const QString &originalSpno, const QcyeRow &row);
    void finish();

private:
    Exists m_goods, m_row;
    bool m_frozen;
    std::unique_ptr<BulkRows> m_bulk;
};
// "删除": refused once documents exist; asks Question::ConfirmDelete ("确定要删除吗？").
CheckResult Delete(const QString &spno, const Answers &yes = {});

} // namespace QcyeData
