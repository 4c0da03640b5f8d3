#pragma once
// Many rows of one master table stored by a few statements (an import), inside the caller's
// transaction. The rows gather in a temporary table, 64 to an insert, and go into the table at
// once: the ones that change stored rows by one update, the new ones by one insert. On a server
// that is a round trip per 64 rows instead of one per row.
//
//   BulkRows bulk("seller", ColumnNames(columns), "sellerno");
//   bulk.add(RecordValueList(row, columns), update);   // for each row
//   bulk.update(QStringLiteral("厂商不存在"));             // the changed rows
//   bulk.insert(QStringLiteral("qcje"), QStringLiteral("0")); // the new ones
//   bulk.drop();

#include <QList>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

class SqlQuery;
class RowReader;
struct sqlite3;
struct sqlite3_stmt;

class BulkRows {
public:
    // `columns` of `table`, `key` among them; extra columns of the temporary table only
    // (values the caller's own statements read) follow in `extra`, each "name type".
    BulkRows(const char *table, const QStringList &columns, const char *key, const QStringList &extra = {});
    ~BulkRows();
    BulkRows(const BulkRows &) = delete;
    BulkRows &operator=(const BulkRows &) = delete;

    // A row's values in the order of the columns (then the extra ones); `update`: it changes
    // the stored row of its key.
    void add(QVariantList values, bool update);
    // The gathered rows written to the temporary table (update and insert do it first).
    void flush();
    // The temporary table's name, aliased "u" in the statements below.
    QString scratch() const;
    // The stored rows changed: every column but the key and `keep` set from the gathered row,
    // `extraSet` ("a=case … end") added; a row whose columns all hold the gathered values
    // already is left as it is. Raises DbError(`missing`) when some are gone.
    void update(const QString &missing, const QStringList &keep = {}, const QString &extraSet = QString());
    // The new rows inserted in key order, `extraColumns` given `extraValues` (expressions over
    // the temporary table's columns and the bound `params`).
    void insert(const QString &extraColumns = QString(), const QString &extraValues = QString(),
                const QVariantMap &params = {});
    // The stored rows forgotten, the temporary table emptied: the next rows gather afresh (a
    // long write stores its rows a part at a time, each part by update and insert).
    void clear();
    void drop();
    int updates() const { return m_updates; }
    // Rows added since the start or the last clear().
    int gathered() const { return m_gathered; }

private:
    QString m_table, m_key;
    QStringList m_columns, m_all; // the table's, and the temporary table's (+ extra, upd)
    QList<QVariantList> m_pending;
    int m_updates = 0;
    int m_gathered = 0;
    bool m_dropped = false;
    std::unique_ptr<SqlQuery> m_insert;
    // A file's rows go to the temporary table one by one through SQLite's own statement: a
    // row costs microseconds there, and binding the values of many rows through Qt costs more
    // than storing them.
    sqlite3 *m_file = nullptr;
    sqlite3_stmt *m_fileInsert = nullptr;
    QByteArray m_texts; // a row's texts as UTF-8, bound from here
    void addToFile(const QVariantList &values);
};

// The rows of many keys read a few statements at a time: `sql` with a place marker ("%1", or
// the one left after its other ones were filled) where the list of parameters goes ("select … where code in (%1)"), run
// once per 64 keys; `row` is called for each row read.
void ReadByKeys(const QString &sql, const QStringList &keys, const std::function<void(SqlQuery &)> &row);
// The same through a RowReader, for rows read as text and numbers only.
void ReadByKeys(const QString &sql, const QStringList &keys, const std::function<void(RowReader &)> &row);
