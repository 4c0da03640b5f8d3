#pragma once
// Rows of named, typed fields held in memory: the data behind every list and line grid.
// Filled from a query in one pass (no signal per row), with calculated fields that are
// worked out when read and columns that may be edited through the model.

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <vector>

class QSqlQuery;
class QSqlRecord;
class SqlQuery;
class RecordTable;

enum class FieldType { Text, Float, Integer };

// A long list read a page at a time: its statement without an order, the values bound to it,
// and the fields that put its rows in their one order (the list's own order, and the last
// tie-breaker of any other), each a column name of the statement, "name desc" for a
// descending one. A list whose key fields are never empty and run in one direction is
// `seekable`: in its own order, a page next to one held is read on from that page's first or
// last key (an index on the key fields serves it) rather than by skipping the rows before it.
struct PagedSource {
    QString select;
    QVariantMap params;
    QStringList keyOrder;
    bool seekable = false;
};

// The whole of a long list at once, in its order: a statement open on the shop's connection
// (a list made for jxc-admin, a check, a look-up). Raises DbError.
QSqlQuery OpenAll(const PagedSource &list);

struct RecordField {
    QString name;
    FieldType type = FieldType::Text;
};

class RecordTable : public QAbstractTableModel {
    Q_OBJECT
public:
    // Works out a calculated field of one row (read through value() like any other field).
    using CalcFunc = std::function<QVariant(const RecordTable &table, int row)>;
    // Called before an edit through the model stores a value; may change the value,
    // or return false to refuse it (the caller shows its own message).
    using EditHook = std::function<bool(int row, int field, QVariant &value)>;

    explicit RecordTable(QObject *parent = nullptr);
    ~RecordTable() override;

    // Fields. Setting them empties the rows. A table without declared fields takes them
    // from each query it loads (keeping its calculated fields).
    void setFields(const QList<RecordField> &fields);
    int addField(const QString &name, FieldType type = FieldType::Text);
    int addCalcField(const QString &name, FieldType type, CalcFunc calc);
    int fieldCount() const { return int(m_fields.size()); }
    const RecordField &field(int i) const { return m_fields.at(i).def; }
    int fieldIndex(const QString &name) const; // -1 when there is none
    bool isCalculated(int i) const { return bool(m_fields.at(i).calc); }
    bool isNumeric(int i) const { return m_fields.at(i).def.type != FieldType::Text; }

    // Loading. The rows of the query replace the table's rows; fields are matched by name
    // (fields missing from the query stay empty). The table is then open.
    void load(QSqlQuery &query);
    void load(SqlQuery &query);
    // Rows worked out in memory: each row holds the values of `names`, in that order (declared
    // fields not named stay empty; names without a field are skipped). The table is then open.
    void loadRows(const QStringList &names, const QList<QVariantList> &rows);
    void loadRows(const QStringList &names, QList<QVariantList> &&rows); // the values moved in
    // A long list: the rows are read in pages as they are asked for (the grid's scrolling,
    // printing, export), at most HeldRows held at once. The count and the sums of the
    // numeric fields come from one aggregate statement; sort() orders in the statement (empty
    // values where the engine puts them, so an index on the column serves it). Rows
    // appended, changed or removed through the table stay in their place until the next load.
    // A table without declared fields takes the statement's columns, typed by its first row.
    // Raises DbError (later pages: lastFetchError()).
    void loadPaged(const PagedSource &source);
    bool isPaged() const { return bool(m_paged); }
    // Rows of a paged list read at once when the list is scrolled; most held in memory.
    static constexpr int PageRows = 256;
    static constexpr int HeldRows = 20000;
    // The failure of the last page that could not be read (empty: none since the load); its
    // rows read as empty, and fetchFailed() was signalled once.
    QString lastFetchError() const;
    // Reads the page of the list again from the database, keeping its order (a paged list;
    // a list held in memory is left alone).
    void reloadPaged();

    // Empties the rows and marks the table closed (a list whose query has not run).
    void close();
    // Empties the rows; the table stays open (new document lines).
    void clearRows();
    bool isOpen() const { return m_open; }
    void setOpen(bool open) { m_open = open; }

    int rows() const { return m_rowCount; }
    QVariant value(int row, int field) const;
    QVariant value(int row, const QString &name) const;
    double number(int row, const QString &name) const; // empty as 0
    QString text(int row, const QString &name) const;  // empty as ""
    // Stores a value without the edit hook; stored fields only.
    void setValue(int row, int field, const QVariant &v);
    void setValue(int row, const QString &name, const QVariant &v);
    // An edit by the user: passes the edit hook, then stores. False when refused.
    bool editValue(int row, int field, const QVariant &v);

    int appendRow(); // an empty row at the end; returns its position
    void removeRow(int row);
    double sum(int field) const; // empty values as 0; a paged list: over all its rows

    void setEditable(int field, bool editable);
    void setEditHook(EditHook hook) { m_editHook = std::move(hook); }

    // Model interface: one column per field; display and edit roles give the raw value.
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Reorders the rows themselves (stable); empty values first when ascending.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

signals:
    // A page of a paged list could not be read (the connection went away): sent once, after
    // the call that asked for it returned.
    void fetchFailed(const QString &message);

private:
    struct Paged;
    struct Field {
        RecordField def;
        CalcFunc calc;
        int slot = -1; // stored position in a row; -1 for calculated fields
        bool editable = false;
    };
    QVariant normalised(int field, const QVariant &v) const;
    // The fields become the record's columns (Text until typed), then the calculated fields.
    void takeColumns(const QSqlRecord &rec);
    // For each stored slot: the column it is read from (`columnOf` a field name; -1: none)
    // and the field it belongs to.
    void mapSlots(const std::function<int(const QString &)> &columnOf, std::vector<int> &source,
                  std::vector<int> &fieldOfSlot) const;
    // The stored cell of a row (a paged list reads its page first); null when there is none.
    QVariant *cell(int row, int slot) const;
    QVariant *pagedCell(int row, int slot) const;
    void fetchPage(int sourceRow) const;
    void openPaged(); // count, sums and the first page; raises DbError
    int sourceRowOf(int row) const;

    std::vector<Field> m_fields;
    int m_slots = 0;
    bool m_autoFields = false;     // the stored fields come from the query
    std::vector<QVariant> m_cells; // m_rowCount rows of m_slots values
    int m_rowCount = 0;
    bool m_open = false;
    EditHook m_editHook;
    std::unique_ptr<Paged> m_paged; // a paged list's pages, count and sums
};
