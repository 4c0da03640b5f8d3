#pragma once
// Rows of named, typed fields held in memory: the data behind every list and line grid.
// Filled from a query in one pass (no signal per row), with calculated fields that are
// worked out when read and columns that may be edited through the model.

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

class QSqlQuery;
class SqlQuery;
class RecordTable;

enum class FieldType { Text, Float, Integer };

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
    double sum(int field) const; // empty values as 0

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

private:
    struct Field {
        RecordField def;
        CalcFunc calc;
        int slot = -1; // stored position in a row; -1 for calculated fields
        bool editable = false;
    };
    QVariant normalised(int field, const QVariant &v) const;
    // For each stored slot: the column it is read from (`columnOf` a field name; -1: none)
    // and the field it belongs to.
    void mapSlots(const std::function<int(const QString &)> &columnOf, std::vector<int> &source,
                  std::vector<int> &fieldOfSlot) const;

    std::vector<Field> m_fields;
    int m_slots = 0;
    bool m_autoFields = false;     // the stored fields come from the query
    std::vector<QVariant> m_cells; // m_rowCount rows of m_slots values
    int m_rowCount = 0;
    bool m_open = false;
    EditHook m_editHook;
};
