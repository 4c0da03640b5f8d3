#include "GoodsData.h"

#include "ChangeNotice.h"
#include "DBFun.h"
#include "Pinyin.h"
#include "RecordColumns.h"
#include "RecordSql.h"
#include "Sql.h"

namespace GoodsData {

CheckResult CanAdd(const QString &categoryCode)
{
    if (categoryCode.isEmpty())
        return CheckResult::Refuse(QStringLiteral("请选择具体类别"));
    return CheckResult::Done();
}

// The stored columns in the order of GoodsRow, and the member that holds each; prices and
// points are kept to 2 decimals.
static const QList<RecordColumn<GoodsRow>> columns = {
    {"spno", &GoodsRow::spno},          {"spname", &GoodsRow::spname},
    {"spmodal", &GoodsRow::spmodal},    {"spdw", &GoodsRow::spdw},
    {"hlpcode", &GoodsRow::hlpcode},    {"barcode", &GoodsRow::barcode},
    {"typeno", &GoodsRow::typeno},      {"brandno", &GoodsRow::brandno},
    {"inprice", &GoodsRow::inprice, 2}, {"xsprice", &GoodsRow::xsprice, 2},
    {"lsprice", &GoodsRow::lsprice, 2}, {"vipprice", &GoodsRow::vipprice, 2},
    {"score", &GoodsRow::score, 2},     {"mm", &GoodsRow::mm}};
// The names shown with the codes, read from the joined tables.
static const QList<RecordColumn<GoodsRow>> shownNames = {{"typename", &GoodsRow::typename_},
                                                         {"brandname", &GoodsRow::brandname}};

void Write(const GoodsRow &r, EditMode mode)
{
    GoodsWriter().write(r, mode);
}

// The goods search index makes every statement that adds goods costly of itself (its
// savepoint); new goods of a bulk write gather in a temporary table and go in at once.
static const char *const bulkTable = "import_goods";

GoodsWriter::GoodsWriter(bool bulk) : m_bulk(bulk)
{
    if (m_bulk)
        SqlQuery::runUnprepared(QStringLiteral("create temp table %1 as select %2 from goods where 1=0")
                                    .arg(QLatin1String(bulkTable), ColumnNames(columns).join(u',')));
}

GoodsWriter::~GoodsWriter() = default;

void GoodsWriter::finish()
{
    if (!m_bulk)
        return;
    m_insert.reset();
    const QString names = ColumnNames(columns).join(u',');
    SqlQuery::run(
        QStringLiteral("insert into goods(%1) select %1 from %2 order by spno").arg(names, QLatin1String(bulkTable)));
    SqlQuery::runUnprepared(QStringLiteral("drop table %1").arg(QLatin1String(bulkTable)));
    m_bulk = false;
}

void GoodsWriter::write(const GoodsRow &r, EditMode mode)
{
    std::unique_ptr<SqlQuery> &q = mode == EditMode::Add ? m_insert : m_update;
    if (!q)
        q = std::make_unique<SqlQuery>(mode == EditMode::Modify ? UpdateSql("goods", columns, "spno")
                                                                : InsertSql(m_bulk ? bulkTable : "goods", columns));
    const QVariantMap values = RecordValues(r, columns);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        q->bind(it.key(), it.value());
    if (q->exec().rowsAffected() == 0)
        throw DbError(QStringLiteral("商品不存在"));
}

CheckResult CheckRequired(const GoodsRow &row)
{
    if (row.spno.trimmed().isEmpty())
        return CheckResult::Refuse(QStringLiteral("商品编码不能为空"), MsgKind::Info, QStringLiteral("spno"));
    if (row.spname.trimmed().isEmpty())
        return CheckResult::Refuse(QStringLiteral("商品名称不能为空"), MsgKind::Info, QStringLiteral("spname"));
    if (row.typeno.isEmpty())
        return CheckResult::Refuse(QStringLiteral("商品类别不能为空"), MsgKind::Info, QStringLiteral("typeno"));
    return CheckResult::Done();
}

CheckResult Save(GoodsRow &row, EditMode mode, const Answers &yes)
{
    row.spno = row.spno.trimmed();
    if (CheckResult r = CheckRequired(row); !r.ok())
        return r;
    try {
        if (mode == EditMode::Add && DBFun::RecordExists(QStringLiteral("goods"), QStringLiteral("spno"), row.spno))
            return CheckResult::Refuse(QStringLiteral("商品编码已存在，不能重复"), MsgKind::Info,
                                       QStringLiteral("spno"));
        if (!yes.contains(Question::DuplicateGoods) &&
            DBFun::DuplicateGoods(row.spno, row.spname, TextValue(row.spmodal).toString()))
            return CheckResult::Ask(Question::DuplicateGoods,
                                    QStringLiteral("相同名称和型号的商品已存在，继续保存吗？"));
        if (row.hlpcode.trimmed().isEmpty())
            row.hlpcode = Pinyin::Initials(row.spname);
        Write(row, mode);
    } catch (const DbError &e) {
        return Failure("保存错误", e.message(), MsgKind::Error);
    }
    ChangeNotice::Send({QStringLiteral("goods")});
    return CheckResult::Done();
}

CheckResult Delete(const QString &spno, const Answers &yes)
{
    static const DeleteRule rule{"请选择商品", DBFun::GoodsInUse, "商品正在使用，不能删除", "确定要删除吗？",
                                 "delete from goods where spno=:key"};
    const CheckResult r = DeleteChecked(rule, spno, yes);
    if (r.ok())
        ChangeNotice::Send({QStringLiteral("goods")});
    return r;
}

QString SelectSql()
{
    return QStringLiteral("select g.spno, g.spname, g.spmodal, g.spdw, g.hlpcode, g.barcode, g.typeno, t.typename,"
                          " g.brandno, b.brandname, g.inprice, g.xsprice, g.lsprice, g.vipprice, g.score, g.mm"
                          " from goods g left join goodstype t on t.typeno=g.typeno"
                          " left join brand b on b.brandno=g.brandno");
}

std::optional<GoodsRow> Load(const QString &spno)
{
    SqlQuery q(SelectSql() + QStringLiteral(" where g.spno=:spno"));
    q.bind(QStringLiteral(":spno"), spno).exec();
    if (!q.next())
        return std::nullopt;
    GoodsRow r;
    ReadRecord(q, r, columns);
    ReadRecord(q, r, shownNames);
    return r;
}

GoodsRow NextAfterAdd(const GoodsRow &saved)
{
    GoodsRow r;
    r.spdw = saved.spdw;
    r.typeno = saved.typeno;
    r.typename_ = saved.typename_;
    r.brandno = saved.brandno;
    r.brandname = saved.brandname;
    r.score = saved.score;
    return r;
}

QSqlQuery ListRow(const QString &spno)
{
    return OpenList(SelectSql() + QStringLiteral(" where g.spno=:spno"), {{QStringLiteral(":spno"), spno}});
}

QSqlQuery ListByCategory(const QString &code)
{
    if (code.isEmpty())
        return OpenList(SelectSql() + QStringLiteral(" order by g.spno"));
    return OpenList(SelectSql() + QStringLiteral(" where g.typeno like :p escape '\\' order by g.spno"),
                    {{QStringLiteral(":p"), LikePrefix(code)}});
}

} // namespace GoodsData
