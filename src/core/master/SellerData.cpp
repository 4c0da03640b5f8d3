/*
 * Stores and reads vendor rows through one column table. Save trims the code, runs the
 * required-field checks, may ask about a duplicate name, refuses an existing code on add, fills an
 * empty help code and then calls Write. Writer gathers import rows in a BulkRows, and finish runs
 * the updates before the inserts. Only Save and Delete send the "seller" change notice on success;
 * Write and Writer send none. Reads go through SelectSql, which adds the category name and opening
 * balance.
 */
#include "SellerData.h"

#include "BulkRows.h"
#include "ChangeNotice.h"
#include "DBFun.h"
#include "Pinyin.h"
#include "RecordColumns.h"
#include "RecordSql.h"
#include "Sql.h"

namespace SellerData {

// The columns in the order of SellerRow, and the member that holds each.
static const QList<RecordColumn<SellerRow>> columns = {
    {"sellerno", &SellerRow::sellerno}, {"sellername", &SellerRow::sellername},
    {"hlpcode", &SellerRow::hlpcode},   {"typeno", &SellerRow::typeno},
    {"addr", &SellerRow::addr},         {"phone", &SellerRow::phone},
    {"psn", &SellerRow::psn},           {"postno", &SellerRow::postno},
    {"bank", &SellerRow::bank},         {"accno", &SellerRow::accno},
    {"taxno", &SellerRow::taxno},       {"mm", &SellerRow::mm}};

// A new vendor starts without an opening balance.
static const char *const addedColumns = "qcje";
// Pasted into every insert, single or bulk, so each new vendor stores qcje 0; updates never touch
// qcje because it is not in the column table.
static const char *const addedValues = "0";

CheckResult CanAdd(const QString &categoryCode)
{
    // The empty code is the root of the category tree.
    if (categoryCode.isEmpty())
        return CheckResult::Refuse(QStringLiteral("请选择具体类别"));
    return CheckResult::Done();
}

void Write(const SellerRow &row, EditMode mode)
{
    const QString sql = mode == EditMode::Add
                            ? InsertSql("seller", columns, QLatin1String(addedColumns), QLatin1String(addedValues))
                            : UpdateSql("seller", columns, "sellerno");
    // run returns the rows affected; 0 on an update means the code no longer exists.
    if (SqlQuery::run(sql, RecordValues(row, columns)) == 0)
        throw DbError(QStringLiteral("厂商不存在"));
}

// BulkRows gets the same column names in the same order, keyed by sellerno; RecordValueList
// supplies the values in that order.
Writer::Writer() : m_bulk(std::make_unique<BulkRows>("seller", ColumnNames(columns), "sellerno")) {}

Writer::~Writer() = default;

void Writer::write(const SellerRow &row, EditMode mode)
{
    // The flag is true for a modified row.
    m_bulk->add(RecordValueList(row, columns), mode == EditMode::Modify);
}

void Writer::finish()
{
    // Updates go first and use the same message Write throws for a missing code; the inserts then
    // add qcje 0 as Write does.
    m_bulk->update(QStringLiteral("厂商不存在"));
    m_bulk->insert(QLatin1String(addedColumns), QLatin1String(addedValues));
    m_bulk->drop();
}

CheckResult CheckRequired(const SellerRow &row)
{
    if (row.sellerno.trimmed().isEmpty())
        return CheckResult::Refuse(QStringLiteral("厂商编码不能为空"), MsgKind::Info, QStringLiteral("sellerno"));
    if (row.sellername.trimmed().isEmpty())
        return CheckResult::Refuse(QStringLiteral("厂商名称不能为空"), MsgKind::Info, QStringLiteral("sellername"));
    // The category is tested with isEmpty only, not trimmed as the code and name are.
    if (row.typeno.isEmpty())
        return CheckResult::Refuse(QStringLiteral("厂商类别不能为空"), MsgKind::Info, QStringLiteral("typeno"));
    return CheckResult::Done();
}

CheckResult Save(SellerRow &row, EditMode mode, const Answers &yes)
{
    // The code is trimmed in the caller's row, so the checks, the write and the caller all see the
    // trimmed code.
    row.sellerno = row.sellerno.trimmed();
    if (CheckResult r = CheckRequired(row); !r.ok())
        return r;
    try {
        // Asked before the code check, so a new row with both a known name and a known code is
        // first asked about the name, then refused for the code once the user says yes.
        if (!yes.contains(Question::DuplicateSeller) && DBFun::DuplicateSellerName(row.sellerno, row.sellername))
            return CheckResult::Ask(Question::DuplicateSeller, QStringLiteral("相同名称的厂商已存在，继续保存吗？"));
        if (mode == EditMode::Add &&
            DBFun::RecordExists(QStringLiteral("seller"), QStringLiteral("sellerno"), row.sellerno))
            return CheckResult::Refuse(QStringLiteral("厂商编码已存在，不能重复"), MsgKind::Info,
                                       QStringLiteral("sellerno"));
        // Written back into the row, so the caller sees the generated help code.
        if (row.hlpcode.trimmed().isEmpty())
            row.hlpcode = Pinyin::Initials(row.sellername);
        Write(row, mode);
    } catch (const DbError &e) {
        return Failure("保存失败", e.message(), MsgKind::Error);
    }
    // Reached only after a successful write; every refusal, question and failure returns earlier.
    ChangeNotice::Send({QStringLiteral("seller")});
    return CheckResult::Done();
}

CheckResult Delete(const QString &sellerno, const Answers &yes)
{
    static const DeleteRule rule{"请选择厂商", DBFun::SellerInUse, "厂商正在使用，不能删除", "确定要删除吗？",
                                 "delete from seller where sellerno=:key"};
    const CheckResult r = DeleteChecked(rule, sellerno, yes);
    if (r.ok())
        ChangeNotice::Send({QStringLiteral("seller")});
    return r;
}

QString SelectSql()
{
    return QStringLiteral("select s.sellerno, s.sellername, s.hlpcode, s.typeno, t.typename, s.addr, s.phone, s.psn,"
                          " s.postno, s.bank, s.accno, s.taxno, s.mm, s.qcje"
                          " from seller s left join sellertype t on t.typeno=s.typeno");
}

QList<SellerRow> LoadMany(const QStringList &codes)
{
    QList<SellerRow> rows;
    // Codes with no stored row add nothing, so the list can be shorter than `codes`.
    ReadByKeys(SelectSql() + QStringLiteral(" where s.sellerno in (%1)"), codes, [&](SqlQuery &q) {
        SellerRow r;
        // ReadRecord fills only the table's columns; typename and qcje from the select are not
        // read.
        ReadRecord(q, r, columns);
        rows << r;
    });
    return rows;
}

std::optional<SellerRow> Load(const QString &sellerno)
{
    const QList<SellerRow> rows = LoadMany({sellerno});
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

QSqlQuery ListRow(const QString &sellerno)
{
    return OpenList(SelectSql() + QStringLiteral(" where s.sellerno=:no"), {{QStringLiteral(":no"), sellerno}});
}

QSqlQuery ListByCategory(const QString &code)
{
    // The root's empty code lists every vendor; any other code matches as a prefix, so "01" lists
    // categories "01" and "0102" but not "101".
    if (code.isEmpty())
        return OpenList(SelectSql() + QStringLiteral(" order by s.sellerno"));
    return OpenList(SelectSql() + QStringLiteral(" where s.typeno like :p escape '\\' order by s.sellerno"),
                    {{QStringLiteral(":p"), LikePrefix(code)}});
}

} // namespace SellerData
