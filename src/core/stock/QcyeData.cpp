/*
 * Checks and writes opening balance rows in bala, either one at a time through Store or many at
 * once through Writer, and deletes them. Once any document exists, every change is refused. Both
 * paths use checkRow for the refusals and storedValues for the rounding, so an imported row is
 * judged by the same rules as a typed one. Store and Delete send the bala change notice only after
 * success. Writer gathers rows in the caller's transaction, and they reach the table only when
 * finish() runs after the last store().
 */
#include "QcyeData.h"

#include "BulkRows.h"
#include "ChangeNotice.h"
#include "DBFun.h"
#include "RecordSql.h"
#include "Sql.h"

namespace QcyeData {

static CheckResult frozenRefusal()
{
    return CheckResult::Refuse(QStringLiteral("系统已开始业务，不允许操作"));
}

bool Frozen()
{
    return DBFun::HasDocuments();
}

QSqlQuery List()
{
    return OpenList(QStringLiteral("select b.spno, b.qcsl, b.qcje, g.spname, g.spmodal, g.spdw, g.barcode"
                                   " from bala b left join goods g on g.spno=b.spno order by b.spno"));
}

// The refusals of a row after the documents' one, in order; the stored goods and opening
// rows asked through `goodsExists` and `rowExists`.
static CheckResult checkRow(const QString &originalSpno, const QcyeRow &row,
                            const std::function<bool(const QString &)> &goodsExists,
                            const std::function<bool(const QString &)> &rowExists)
{
    const QString spno = row.spno.trimmed();
    if (spno.isEmpty())
        return CheckResult::Refuse(QStringLiteral("请选择商品"), MsgKind::Refuse, QStringLiteral("spno"));
    if (!goodsExists(spno))
        return CheckResult::Refuse(QStringLiteral("商品不存在"), MsgKind::Refuse, QStringLiteral("spno"));
    // A duplicate is a code that differs from the original by more than letter case. Renaming
    // "abc" to "ABC" passes even though a row "ABC" is found. A new row, or a change to another
    // code that already has a row, is refused with an info icon.
    if ((originalSpno.isEmpty() || originalSpno != spno) && rowExists(spno) &&
        originalSpno.compare(spno, Qt::CaseInsensitive) != 0)
        return CheckResult::Refuse(QStringLiteral("商品已存在"), MsgKind::Info, QStringLiteral("spno"));
    return CheckResult::Done();
}

// The stored values of a row: its code, the quantity to 4 decimals, the amount to 2.
static QVariantList storedValues(const QcyeRow &row)
{
    return {row.spno.trimmed(), MyFun::RoundMoney(4, row.qcsl), MyFun::RoundMoney(2, row.qcje)};
}

static const QStringList &storedColumns()
{
    static const QStringList c = {QStringLiteral("spno"), QStringLiteral("qcsl"), QStringLiteral("qcje")};
    return c;
}

// A new row starts with no movements.
static const char *const newRowColumns = "grsl,fgsl,pdsl,xssl,fxsl,lssl";
static const char *const newRowValues = "0,0,0,0,0,0";

// Store's checks and write, its change notice left to it.
static CheckResult write(const QString &originalSpno, const QcyeRow &row);

CheckResult Store(const QString &originalSpno, const QcyeRow &row)
{
    const CheckResult r = write(originalSpno, row);
    if (r.ok())
        ChangeNotice::Send({QStringLiteral("bala")});
    return r;
}

// Any DbError raised by the document check, the lookups or the write comes back as a "保存失败"
// failure rather than as an exception.
static CheckResult write(const QString &originalSpno, const QcyeRow &row)
{
    try {
        if (Frozen())
            return frozenRefusal();
        if (CheckResult c = checkRow(
                originalSpno, row,
                [](const QString &spno) {
                    return DBFun::RecordExists(QStringLiteral("goods"), QStringLiteral("spno"), spno);
                },
                [](const QString &spno) {
                    return DBFun::RecordExists(QStringLiteral("bala"), QStringLiteral("spno"), spno);
                });
            !c.ok())
            return c;
        const QVariantList stored = storedValues(row);
        const QVariantMap v{{QStringLiteral(":spno"), stored.at(0)},
                            {QStringLiteral(":old"), originalSpno},
                            {QStringLiteral(":qcsl"), stored.at(1)},
                            {QStringLiteral(":qcje"), stored.at(2)}};
        // An empty original code means a new row, inserted with zero movements. Otherwise the row
        // under the original code is updated, its code included. An update that touches no row
        // becomes the "期初余额不存在" failure.
        if (originalSpno.isEmpty()) {
            SqlQuery::run(QStringLiteral("insert into bala(spno,qcsl,qcje,%1) values(:spno,:qcsl,:qcje,%2)")
                              .arg(QLatin1String(newRowColumns), QLatin1String(newRowValues)),
                          v);
        } else if (SqlQuery::run(QStringLiteral("update bala set spno=:spno,qcsl=:qcsl,qcje=:qcje where spno=:old"),
                                 v) == 0) {
            throw DbError(QStringLiteral("期初余额不存在"));
        }
    } catch (const DbError &e) {
        return Failure("保存失败", e.message(), MsgKind::Error);
    }
    return CheckResult::Done();
}

// Whether documents exist is read once here, and every store() of this writer answers by that
// reading. Rows gather in a BulkRows over bala's stored columns, keyed by spno.
Writer::Writer(Exists goodsExists, Exists rowExists)
    : m_goods(std::move(goodsExists)), m_row(std::move(rowExists)), m_frozen(Frozen()),
      m_bulk(std::make_unique<BulkRows>("bala", storedColumns(), "spno"))
{
}

Writer::~Writer() = default;

CheckResult Writer::store(const QString &originalSpno, const QcyeRow &row)
{
    if (m_frozen)
        return frozenRefusal();
    if (CheckResult c = checkRow(originalSpno, row, m_goods, m_row); !c.ok())
        return c;
    // Only whether the row had an original code reaches BulkRows, not the code itself. The values
    // carry the row's own code, so an existing row is matched by that code.
    m_bulk->add(storedValues(row), !originalSpno.isEmpty());
    return CheckResult::Done();
}

// Updates run before inserts, and a missing row on update is reported as "期初余额不存在". Inserted rows
// get the zero movement columns.
void Writer::finish()
{
    m_bulk->update(QStringLiteral("期初余额不存在"));
    m_bulk->insert(QLatin1String(newRowColumns), QLatin1String(newRowValues));
    m_bulk->drop();
}

// The delete is refused with the same message as every other change while documents exist. Only a
// delete that went through sends the bala change notice.
CheckResult Delete(const QString &spno, const Answers &yes)
{
    static const DeleteRule rule{nullptr, [](const QString &) { return Frozen(); }, "系统已开始业务，不允许操作",
                                 "确定要删除吗？", "delete from bala where spno=:key"};
    const CheckResult r = DeleteChecked(rule, spno, yes);
    if (r.ok())
        ChangeNotice::Send({QStringLiteral("bala")});
    return r;
}

} // namespace QcyeData
