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

// The goods search index makes every statement that changes goods costly of itself (its
// savepoint writes out what the index gathered): the goods of a bulk write gather in a
// temporary table, this many to a statement (64 × 15 values: within what every engine binds),
// and go into the goods at once, the changed ones by one update and the new ones by one insert.
static const char *const bulkTable = "import_goods";
static constexpr int rowsPerInsert = 64;

// The temporary table's columns: the goods' own and "upd" (1: the row changes stored goods).
static const QStringList &bulkColumns()
{
    static const QStringList names = ColumnNames(columns) << QStringLiteral("upd");
    return names;
}

// ":spno0", ":spname0", …, ":upd0", ":spno1", … in the order of InsertManySql.
static const QStringList &manyParams()
{
    static const QStringList names = [] {
        QStringList n;
        for (int r = 0; r < rowsPerInsert; ++r)
            for (const QString &c : bulkColumns())
                n << QStringLiteral(":%1%2").arg(c).arg(r);
        return n;
    }();
    return names;
}

GoodsWriter::GoodsWriter(bool bulk) : m_bulk(bulk)
{
    if (m_bulk)
        SqlQuery::runUnprepared(QStringLiteral("create temp table %1 as select %2, 0 as upd from goods where 1=0")
                                    .arg(QLatin1String(bulkTable), ColumnNames(columns).join(u',')));
}

GoodsWriter::~GoodsWriter() = default;

std::optional<GoodsRow> GoodsWriter::stored(const QString &spno)
{
    if (!m_load)
        m_load = std::make_unique<SqlQuery>(
            QStringLiteral("select %1 from goods where spno=:spno").arg(ColumnNames(columns).join(u',')));
    m_load->bind(QStringLiteral(":spno"), spno).exec();
    std::optional<GoodsRow> r;
    if (m_load->next()) {
        r.emplace();
        ReadRecord(*m_load, *r, columns);
    }
    m_load->raw().finish(); // no statement left reading when finish() drops its table
    return r;
}

void GoodsWriter::finish()
{
    if (!m_bulk)
        return;
    flush();
    m_insert.reset();
    const QString table = QLatin1String(bulkTable);
    QStringList set;
    for (const auto &c : columns)
        if (qstrcmp(c.name, "spno") != 0)
            set << QStringLiteral("%1=u.%1").arg(QLatin1String(c.name));
    if (SqlQuery::run(QStringLiteral("update goods set %1 from %2 u where u.upd=1 and goods.spno=u.spno")
                          .arg(set.join(u','), table)) != m_updates)
        throw DbError(QStringLiteral("商品不存在"));
    const QString names = ColumnNames(columns).join(u',');
    SqlQuery::run(
        QStringLiteral("insert into goods(%1) select %1 from %2 where upd=0 order by spno").arg(names, table));
    SqlQuery::runUnprepared(QStringLiteral("drop table %1").arg(table));
    m_bulk = false;
}

void GoodsWriter::flush()
{
    if (m_pending.isEmpty())
        return;
    std::unique_ptr<SqlQuery> rest;
    SqlQuery *q = nullptr;
    if (m_pending.size() == rowsPerInsert) {
        if (!m_insert)
            m_insert = std::make_unique<SqlQuery>(InsertManySql(bulkTable, bulkColumns(), rowsPerInsert));
        q = m_insert.get();
    } else {
        rest = std::make_unique<SqlQuery>(InsertManySql(bulkTable, bulkColumns(), int(m_pending.size())));
        q = rest.get();
    }
    const QStringList &params = manyParams();
    int at = 0;
    for (const auto &[r, update] : std::as_const(m_pending)) {
        for (const auto &c : columns)
            q->bind(params.at(at++), ColumnValue(r, c));
        q->bind(params.at(at++), update ? 1 : 0);
    }
    m_pending.clear();
    q->exec();
}

void GoodsWriter::write(const GoodsRow &r, EditMode mode)
{
    if (m_bulk) {
        m_pending.append({r, mode == EditMode::Modify});
        m_updates += mode == EditMode::Modify ? 1 : 0;
        if (m_pending.size() == rowsPerInsert)
            flush();
        return;
    }
    std::unique_ptr<SqlQuery> &q = mode == EditMode::Add ? m_insertOne : m_update;
    if (!q)
        q = std::make_unique<SqlQuery>(mode == EditMode::Modify ? UpdateSql("goods", columns, "spno")
                                                                : InsertSql("goods", columns));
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
