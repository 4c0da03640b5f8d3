#include "GoodsData.h"

#include "BulkRows.h"
#include "ChangeNotice.h"
#include "DBFun.h"
#include "Dialect.h"
#include "Pinyin.h"
#include "RecordColumns.h"
#include "RecordSql.h"
#include "Sql.h"

#include <functional>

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
// temporary table (BulkRows) and go into the goods at once.
GoodsWriter::GoodsWriter(bool bulk)
{
    if (bulk)
        m_bulk = std::make_unique<BulkRows>("goods", ColumnNames(columns), "spno");
}

GoodsWriter::~GoodsWriter() = default;

void GoodsWriter::fetch(const QStringList &spnos)
{
    m_fetched.clear();
    ReadByKeys(QStringLiteral("select %1 from goods where spno in (%2)").arg(ColumnNames(columns).join(u',')), spnos,
               [&](RowReader &q) {
                   GoodsRow r;
                   ReadRecordInOrder(q, r, columns);
                   m_fetched.insert(r.spno, r);
               });
}

std::optional<GoodsRow> GoodsWriter::stored(const QString &spno)
{
    if (const auto it = m_fetched.constFind(spno); it != m_fetched.cend())
        return *it;
    if (!m_load)
        m_load = std::make_unique<SqlQuery>(
            QStringLiteral("select %1 from goods where spno=:spno").arg(ColumnNames(columns).join(u',')));
    m_load->bind(QStringLiteral(":spno"), spno).exec();
    std::optional<GoodsRow> r;
    if (m_load->next()) {
        r.emplace();
        ReadRecordInOrder(*m_load, *r, columns);
    }
    m_load->raw().finish(); // no statement left reading when finish() drops its table
    return r;
}

// The columns of a file's goods search index (fts5 over goods, schema.sql), kept by the
// triggers goods_fts_ai/ad/au.
static const QStringList &indexColumns()
{
    static const QStringList names = {QStringLiteral("spno"), QStringLiteral("spname"), QStringLiteral("spmodal"),
                                      QStringLiteral("barcode"), QStringLiteral("hlpcode")};
    return names;
}

// A file's goods search index is kept by triggers, row by row. For a bulk write they are set
// aside inside the write's transaction and the index is brought up to date by a few statements
// over each part of the write, leaving it as the triggers would have: the entries of the goods
// whose indexed texts change are taken out before the update and put back after it, the new
// goods' entries added after the insert. The triggers come back at the end of each part; a
// rollback brings them back as well. `store` does the goods' own update and insert.
static void keepFileIndex(const QString &table, const std::function<void()> &store)
{
    QList<std::pair<QString, QString>> triggers; // name, statement
    {
        SqlQuery q(QStringLiteral("select name, sql from sqlite_master where type='trigger' and tbl_name='goods'"
                                  " and sql like '%goods_fts%'"));
        for (q.exec(); q.next();)
            triggers.append({q.toString(0), q.toString(1)});
    }
    if (triggers.isEmpty())
        return store();
    for (const auto &t : triggers)
        SqlQuery::runUnprepared(QStringLiteral("drop trigger \"%1\"").arg(t.first));
    const QString cols = indexColumns().join(u',');
    const QString stored = QStringLiteral("g.") + indexColumns().join(QStringLiteral(",g."));
    QStringList changed;
    for (const QString &c : indexColumns())
        changed << Dialect::valuesDiffer(QStringLiteral("g.") + c, QStringLiteral("u.") + c);
    // upd=2: a changed goods whose index entry changes with it.
    SqlQuery::run(QStringLiteral("update %1 as u set upd=2 where upd=1 and exists(select 1 from goods g"
                                 " where g.spno=u.spno and (%2))")
                      .arg(table, changed.join(QStringLiteral(" or "))));
    const QString entries = QStringLiteral(" g.gid,%1 from %2 u join goods g on g.spno=u.spno where u.upd=%3");
    SqlQuery::run(QStringLiteral("insert into goods_fts(goods_fts,rowid,%1) select 'delete',").arg(cols) +
                  entries.arg(stored, table).arg(2));
    store();
    for (int upd : {2, 0})
        SqlQuery::run(QStringLiteral("insert into goods_fts(rowid,%1) select").arg(cols) +
                      entries.arg(stored, table).arg(upd));
    for (const auto &t : triggers)
        SqlQuery::runUnprepared(t.second);
}

// The goods gathered so far stored, then forgotten.
void GoodsWriter::storeGathered()
{
    m_bulk->flush();
    if (m_bulk->gathered() == 0)
        return;
    auto store = [&] {
        m_bulk->update(QStringLiteral("商品不存在"));
        m_bulk->insert();
    };
    if (Dialect::isPostgres())
        store();
    else
        keepFileIndex(m_bulk->scratch(), store);
    m_bulk->clear();
}

void GoodsWriter::finish()
{
    if (!m_bulk)
        return;
    storeGathered();
    m_bulk->drop();
    m_bulk.reset();
}

void GoodsWriter::write(const GoodsRow &r, EditMode mode)
{
    // Parts this size: the search index gathers each part's entries in a segment of its own, a
    // little dearer than one for the whole file; the last part, stored after the file's last
    // row, is still short.
    constexpr int storeEvery = 16384;
    if (m_bulk) {
        m_bulk->add(RecordValueList(r, columns), mode == EditMode::Modify);
        if (m_bulk->gathered() >= storeEvery)
            storeGathered();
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
