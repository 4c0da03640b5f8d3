/*
 * Gathers rows for one table in a temporary table named bulk_ plus the table name, then merges
 * them into the table with one update and one insert. The constructor creates that table empty,
 * with the table's columns, any typed extra columns and an upd flag. add appends the flag and then
 * either writes the row at once through a raw SQLite statement, when the dialect copies pages, or
 * queues it and writes 64 rows at a time through flush. update and insert flush first and join the
 * temporary table as u. clear empties it for the next part, and drop releases the statements and
 * the table.
 */
#include "BulkRows.h"

#include "Dialect.h"
#include "MainDM.h"
#include "RecordColumns.h"
#include "Sql.h"

#include <QStringEncoder>
#include <sqlite3.h>
#include <type_traits>

namespace {
// 64 rows to a statement: 64 × (up to 16) values stays within what every engine binds.
constexpr int rowsPerInsert = 64;
} // namespace

BulkRows::BulkRows(const char *table, const QStringList &columns, const char *key, const QStringList &extra)
    : m_table(QString::fromLatin1(table)), m_key(QString::fromLatin1(key)), m_columns(columns)
{
    m_all = columns;
    QString extraColumns;
    for (const QString &e : extra) {
        const QString name = e.section(u' ', 0, 0), type = e.section(u' ', 1);
        m_all << name;
        extraColumns += QStringLiteral(", cast(null as %1) as %2").arg(type, name);
    }
    m_all << QStringLiteral("upd");
    // With "where 1=0", the column types are copied from the table but no rows are. The casts give
    // the extra columns their declared types, because a bare null has none: an extra "qcje
    // numeric" becomes ", cast(null as numeric) as qcje".
    SqlQuery::runUnprepared(QStringLiteral("create temp table %1 as select %2%3, 0 as upd from %4 where 1=0")
                                .arg(scratch(), columns.join(u','), extraColumns, m_table));
    const QSqlDatabase db = TdmMain::db();
    // Only in this case is a raw insert prepared, with one ? for each name in m_all; if preparing
    // fails, a DbError carries SQLite's result code.
    if (Dialect::copiesPages(db)) {
        m_file = Dialect::fileHandle(db);
        const QByteArray sql =
            QStringLiteral("insert into %1(%2) values(%3)")
                .arg(scratch(), m_all.join(u','), QStringList(m_all.size(), QStringLiteral("?")).join(u','))
                .toUtf8();
        if (const int rc = sqlite3_prepare_v2(m_file, sql.constData(), int(sql.size()), &m_fileInsert, nullptr);
            rc != SQLITE_OK)
            throw DbError(Dialect::fileErrorText(rc), QString::number(rc));
    }
}

BulkRows::~BulkRows()
{
    // sqlite3_finalize on a null statement does nothing, which covers the case where no statement
    // was prepared and the case where drop already finalized it.
    sqlite3_finalize(m_fileInsert);
}

void BulkRows::addToFile(const QVariantList &values)
{
    sqlite3_stmt *st = m_fileInsert;
    // The texts made UTF-8 here into one buffer that lives until the next row, rather than
    // bound as UTF-16 for SQLite to copy and translate value by value.
    static constexpr QStringConverter::Flags stateless = QStringConverter::Flag::Stateless;
    QStringEncoder utf8(QStringEncoder::Utf8, stateless);
    // Reads the QString stored in the variant without a copy; it is used only after the type id
    // has been checked as QString.
    auto textOf = [](const QVariant &v) -> const QString & { return *static_cast<const QString *>(v.constData()); };
    // A first pass sizes m_texts for all of the row's texts, so appendToBuffer never reallocates
    // while earlier texts are bound with SQLITE_STATIC and must stay in place until the step. The
    // buffer only ever grows.
    qsizetype room = 0;
    for (const QVariant &v : values)
        if (v.typeId() == QMetaType::QString)
            room += utf8.requiredSpace(textOf(v).size());
    if (m_texts.size() < room)
        m_texts.resize(room);
    char *text = m_texts.data();
    int at = 0;
    for (const QVariant &v : values) {
        // SQLite numbers parameters from 1, so the position is advanced before each bind.
        ++at;
        switch (v.typeId()) {
        case QMetaType::Double:
            sqlite3_bind_double(st, at, v.toDouble());
            break;
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Bool:
            sqlite3_bind_int64(st, at, v.toLongLong());
            break;
        case QMetaType::QString:
            if (v.isNull()) {
                sqlite3_bind_null(st, at);
            } else {
                char *end = utf8.appendToBuffer(text, textOf(v));
                // An empty text stays '' (a null pointer would bind NULL).
                sqlite3_bind_text(st, at, end > text ? text : "", int(end - text), SQLITE_STATIC);
                text = end;
            }
            break;
        default:
            if (v.isNull()) {
                sqlite3_bind_null(st, at);
            } else {
                const QString text = v.toString();
                // Any other type is bound as UTF-16 text with SQLITE_TRANSIENT, because the local
                // string is destroyed at the end of this block.
                sqlite3_bind_text16(st, at, text.utf16(), int(text.size() * sizeof(char16_t)), SQLITE_TRANSIENT);
            }
        }
    }
    if (const int rc = sqlite3_step(st); rc != SQLITE_DONE) {
        // A full disk in the shop's words, as the statements through Qt say it.
        const DbError failed = Dialect::fileStatementError(m_file, rc);
        sqlite3_reset(st);
        throw failed;
    }
    sqlite3_reset(st);
}

QString BulkRows::scratch() const
{
    return QStringLiteral("bulk_") + m_table;
}

void BulkRows::add(QVariantList values, bool update)
{
    // The flag goes last to match the upd column at the end of m_all; m_updates counts the flagged
    // rows for update's check.
    values.append(update ? 1 : 0);
    m_updates += update ? 1 : 0;
    ++m_gathered;
    if (m_fileInsert)
        return addToFile(values);
    m_pending.append(std::move(values));
    // A full batch of 64 is written at once; a smaller remainder waits for flush.
    if (m_pending.size() == rowsPerInsert)
        flush();
}

void BulkRows::flush()
{
    if (m_pending.isEmpty())
        return;
    std::unique_ptr<SqlQuery> rest;
    SqlQuery *q = nullptr;
    // A full batch reuses a single 64-row statement kept in m_insert; a remainder such as 10 rows
    // gets a one-off 10-row statement.
    if (m_pending.size() == rowsPerInsert) {
        if (!m_insert)
            m_insert =
                std::make_unique<SqlQuery>(InsertManySql(scratch().toLatin1().constData(), m_all, rowsPerInsert));
        q = m_insert.get();
    } else {
        rest =
            std::make_unique<SqlQuery>(InsertManySql(scratch().toLatin1().constData(), m_all, int(m_pending.size())));
        q = rest.get();
    }
    // Bound by position, in the order of InsertManySql's parameters.
    int at = 0;
    for (const QVariantList &row : std::as_const(m_pending))
        for (const QVariant &v : row)
            q->raw().bindValue(at++, v);
    m_pending.clear();
    q->exec();
}

void BulkRows::update(const QString &missing, const QStringList &keep, const QString &extraSet)
{
    flush();
    if (m_updates == 0)
        return;
    const QString match = QStringLiteral("u.upd>0 and %1.%2=u.%2").arg(m_table, m_key);
    // Every flagged row must join a stored row by key. If 5 rows were flagged but only 4 match, a
    // key is gone, and DbError(missing) is raised before anything changes.
    if (SqlQuery::scalar(QStringLiteral("select count(*) from %1 join %2 u on %3").arg(m_table, scratch(), match))
            .toInt() != m_updates)
        throw DbError(missing);
    // A row that would stay as it is is left alone: no new row version, no index entries.
    QStringList set, differ;
    // The key is left out of both lists. Columns in keep still count in the difference test but
    // are not assigned.
    for (const QString &c : m_columns) {
        if (c == m_key)
            continue;
        differ << Dialect::valuesDiffer(QStringLiteral("%1.%2").arg(m_table, c), QStringLiteral("u.") + c);
        if (!keep.contains(c))
            set << QStringLiteral("%1=u.%1").arg(c);
    }
    if (!extraSet.isEmpty())
        set << extraSet;
    SqlQuery::run(QStringLiteral("update %1 set %2 from %3 u where %4 and (%5)")
                      .arg(m_table, set.join(u','), scratch(), match, differ.join(QStringLiteral(" or "))));
}

void BulkRows::insert(const QString &extraColumns, const QString &extraValues, const QVariantMap &params)
{
    flush();
    const QString names = m_columns.join(u',');
    QString values = names;
    QString columns = names;
    if (!extraColumns.isEmpty()) {
        columns += u',' + extraColumns;
        values += u',' + extraValues;
    }
    // Only unflagged rows are inserted, in key order; the extra values are expressions over u's
    // columns and the bound params.
    SqlQuery::run(QStringLiteral("insert into %1(%2) select %3 from %4 u where u.upd=0 order by u.%5")
                      .arg(m_table, columns, values, scratch(), m_key),
                  params);
}

void BulkRows::clear()
{
    m_pending.clear();
    // The prepared raw insert stays in place, so rows added after clear still go straight to the
    // file.
    SqlQuery::runUnprepared(QStringLiteral("delete from %1").arg(scratch()));
    m_updates = 0;
    m_gathered = 0;
}

void BulkRows::drop()
{
    // Calling drop again does nothing. The destructor only finalizes the statement and does not
    // drop the temporary table.
    if (m_dropped)
        return;
    m_insert.reset();
    sqlite3_finalize(m_fileInsert);
    m_fileInsert = nullptr;
    SqlQuery::runUnprepared(QStringLiteral("drop table %1").arg(scratch()));
    m_dropped = true;
}

namespace {
template <typename Reader>
void readByKeys(const QString &sql, const QStringList &keys, const std::function<void(Reader &)> &row)
{
    if (keys.isEmpty())
        return;
    // The names :k0 to :k63 are built once and shared by every call.
    static const QStringList params = [] {
        QStringList p;
        for (int i = 0; i < rowsPerInsert; ++i)
            p << QStringLiteral(":k%1").arg(i);
        return p;
    }();
    // Every batch binds all its parameters (a short one repeats its last key), so that one
    // statement serves them all.
    Reader q(sql.arg(params.join(u',')));
    for (qsizetype at = 0; at < keys.size(); at += rowsPerInsert) {
        const qsizetype n = qMin<qsizetype>(rowsPerInsert, keys.size() - at);
        for (qsizetype i = 0; i < rowsPerInsert; ++i)
            q.bind(params.at(i), keys.at(at + qMin(i, n - 1)));
        for (q.exec(); q.next();)
            row(q);
        // Only a SqlQuery is finished between batches, which releases its result set before the
        // next bind.
        if constexpr (std::is_same_v<Reader, SqlQuery>)
            q.raw().finish();
    }
}
} // namespace

void ReadByKeys(const QString &sql, const QStringList &keys, const std::function<void(SqlQuery &)> &row)
{
    readByKeys(sql, keys, row);
}

void ReadByKeys(const QString &sql, const QStringList &keys, const std::function<void(RowReader &)> &row)
{
    readByKeys(sql, keys, row);
}
