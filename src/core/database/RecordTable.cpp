#include "RecordTable.h"

#include "Dialect.h"
#include "Sql.h"

#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <numeric>

RecordTable::RecordTable(QObject *parent) : QAbstractTableModel(parent) {}

void RecordTable::setFields(const QList<RecordField> &fields)
{
    beginResetModel();
    m_fields.clear();
    m_slots = 0;
    m_autoFields = false;
    m_cells.clear();
    m_rowCount = 0;
    for (const RecordField &f : fields)
        m_fields.push_back(Field{f, {}, m_slots++, false});
    endResetModel();
}

int RecordTable::addField(const QString &name, FieldType type)
{
    beginResetModel();
    // A new stored slot in every existing row.
    std::vector<QVariant> cells;
    cells.reserve(size_t(m_rowCount) * size_t(m_slots + 1));
    for (int r = 0; r < m_rowCount; ++r) {
        for (int s = 0; s < m_slots; ++s)
            cells.push_back(m_cells[size_t(r) * size_t(m_slots) + size_t(s)]);
        cells.emplace_back();
    }
    m_cells.swap(cells);
    m_fields.push_back(Field{RecordField{name, type}, {}, m_slots++, false});
    m_autoFields = false; // the screen keeps these fields from now on
    endResetModel();
    return fieldCount() - 1;
}

int RecordTable::addCalcField(const QString &name, FieldType type, CalcFunc calc)
{
    beginResetModel();
    m_fields.push_back(Field{RecordField{name, type}, std::move(calc), -1, false});
    endResetModel();
    return fieldCount() - 1;
}

int RecordTable::fieldIndex(const QString &name) const
{
    for (int i = 0; i < fieldCount(); ++i)
        if (m_fields[size_t(i)].def.name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

static FieldType typeOfValue(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return FieldType::Float;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return FieldType::Integer;
    default:
        return FieldType::Text;
    }
}

QVariant RecordTable::normalised(int field, const QVariant &v) const
{
    if (v.isNull() || !v.isValid())
        return QVariant();
    switch (m_fields[size_t(field)].def.type) {
    case FieldType::Float:
        if (v.typeId() == QMetaType::Double)
            return v;
        if (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty())
            return QVariant();
        return v.toDouble();
    case FieldType::Integer:
        if (v.typeId() == QMetaType::LongLong)
            return v;
        if (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty())
            return QVariant();
        return v.toLongLong();
    case FieldType::Text:
        return v.typeId() == QMetaType::QString ? v : QVariant(v.toString());
    }
    return v;
}

void RecordTable::load(SqlQuery &query)
{
    load(query.raw());
}

void RecordTable::load(QSqlQuery &query)
{
    beginResetModel();
    const QSqlRecord rec = query.record();
    // Fields taken from the query are typed by their first value that is not empty.
    std::vector<int> undecided;
    if (m_fields.empty() || m_autoFields) {
        // The query's columns, then the calculated fields the screen added.
        std::vector<Field> fields;
        m_slots = 0;
        for (int c = 0; c < rec.count(); ++c) {
            fields.push_back(Field{RecordField{rec.fieldName(c), FieldType::Text}, {}, m_slots++, false});
            undecided.push_back(c);
        }
        for (Field &f : m_fields)
            if (f.calc)
                fields.push_back(std::move(f));
        m_fields.swap(fields);
        m_autoFields = true;
    }
    // Query column of every stored slot (-1: not in the query).
    std::vector<int> source, fieldOfSlot;
    mapSlots([&rec](const QString &name) { return rec.indexOf(name); }, source, fieldOfSlot);
    m_cells.clear();
    m_rowCount = 0;
    while (query.next()) {
        for (int s = 0; s < m_slots; ++s) {
            const int c = source[size_t(s)];
            if (c < 0) {
                m_cells.emplace_back();
                continue;
            }
            QVariant v = Dialect::readValue(query.value(c));
            if (!undecided.empty() && !v.isNull()) {
                auto it = std::find(undecided.begin(), undecided.end(), fieldOfSlot[size_t(s)]);
                if (it != undecided.end()) {
                    m_fields[size_t(*it)].def.type = typeOfValue(v);
                    undecided.erase(it);
                }
            }
            m_cells.push_back(v.isNull() ? QVariant() : normalised(fieldOfSlot[size_t(s)], v));
        }
        ++m_rowCount;
    }
    // A column that never held a value keeps the type the database declares.
    for (int f : undecided) {
        const QMetaType::Type t = QMetaType::Type(rec.field(f).metaType().id());
        m_fields[size_t(f)].def.type = typeOfValue(QVariant(QMetaType(t)));
    }
    m_open = true;
    endResetModel();
}

void RecordTable::mapSlots(const std::function<int(const QString &)> &columnOf, std::vector<int> &source,
                           std::vector<int> &fieldOfSlot) const
{
    source.assign(size_t(m_slots), -1);
    fieldOfSlot.assign(size_t(m_slots), -1);
    for (int f = 0; f < fieldCount(); ++f) {
        const int slot = m_fields[size_t(f)].slot;
        if (slot < 0)
            continue;
        source[size_t(slot)] = columnOf(m_fields[size_t(f)].def.name);
        fieldOfSlot[size_t(slot)] = f;
    }
}

void RecordTable::loadRows(const QStringList &names, const QList<QVariantList> &rows)
{
    beginResetModel();
    std::vector<int> source, fieldOfSlot;
    mapSlots([&names](const QString &name) { return int(names.indexOf(name)); }, source, fieldOfSlot);
    m_cells.clear();
    m_cells.reserve(size_t(rows.size()) * size_t(m_slots));
    for (const QVariantList &row : rows)
        for (int s = 0; s < m_slots; ++s) {
            const int c = source[size_t(s)];
            const QVariant v = c < 0 ? QVariant() : row.value(c);
            m_cells.push_back(v.isNull() ? QVariant() : normalised(fieldOfSlot[size_t(s)], v));
        }
    m_rowCount = int(rows.size());
    m_open = true;
    endResetModel();
}

void RecordTable::close()
{
    beginResetModel();
    m_cells.clear();
    m_rowCount = 0;
    m_open = false;
    endResetModel();
}

void RecordTable::clearRows()
{
    beginResetModel();
    m_cells.clear();
    m_rowCount = 0;
    m_open = true;
    endResetModel();
}

QVariant RecordTable::value(int row, int field) const
{
    if (row < 0 || row >= m_rowCount || field < 0 || field >= fieldCount())
        return QVariant();
    const Field &f = m_fields[size_t(field)];
    if (f.calc)
        return f.calc(*this, row);
    return m_cells[size_t(row) * size_t(m_slots) + size_t(f.slot)];
}

// The field of a name given in code: a name the table does not have raises, so a misspelt
// field never reads as empty or drops a value silently.
static int requireField(const RecordTable &table, const QString &name)
{
    const int i = table.fieldIndex(name);
    if (i < 0)
        throw DbError(QStringLiteral("数据集没有字段“%1”").arg(name));
    return i;
}

QVariant RecordTable::value(int row, const QString &name) const
{
    return value(row, requireField(*this, name));
}

double RecordTable::number(int row, const QString &name) const
{
    const QVariant v = value(row, name);
    return v.isNull() ? 0.0 : v.toDouble();
}

QString RecordTable::text(int row, const QString &name) const
{
    return value(row, name).toString();
}

void RecordTable::setValue(int row, int field, const QVariant &v)
{
    if (row < 0 || row >= m_rowCount || field < 0 || field >= fieldCount())
        return;
    const Field &f = m_fields[size_t(field)];
    if (f.slot < 0)
        return;
    m_cells[size_t(row) * size_t(m_slots) + size_t(f.slot)] = normalised(field, v);
    // Calculated fields may follow this one: the whole row changes.
    emit dataChanged(index(row, 0), index(row, fieldCount() - 1));
}

void RecordTable::setValue(int row, const QString &name, const QVariant &v)
{
    setValue(row, requireField(*this, name), v);
}

int RecordTable::appendRow()
{
    beginInsertRows(QModelIndex(), m_rowCount, m_rowCount);
    m_cells.resize(m_cells.size() + size_t(m_slots));
    ++m_rowCount;
    m_open = true;
    endInsertRows();
    return m_rowCount - 1;
}

void RecordTable::removeRow(int row)
{
    if (row < 0 || row >= m_rowCount)
        return;
    beginRemoveRows(QModelIndex(), row, row);
    const auto first = m_cells.begin() + std::ptrdiff_t(row) * m_slots;
    m_cells.erase(first, first + m_slots);
    --m_rowCount;
    endRemoveRows();
}

double RecordTable::sum(int field) const
{
    double s = 0;
    for (int r = 0; r < m_rowCount; ++r) {
        const QVariant v = value(r, field);
        if (!v.isNull())
            s += v.toDouble();
    }
    return s;
}

void RecordTable::setEditable(int field, bool editable)
{
    if (field >= 0 && field < fieldCount())
        m_fields[size_t(field)].editable = editable;
}

int RecordTable::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

int RecordTable::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : fieldCount();
}

QVariant RecordTable::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    return value(index.row(), index.column());
}

bool RecordTable::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    return editValue(index.row(), index.column(), value);
}

bool RecordTable::editValue(int row, int field, const QVariant &value)
{
    if (row < 0 || row >= m_rowCount || field < 0 || field >= fieldCount() || m_fields[size_t(field)].slot < 0)
        return false;
    QVariant v = value;
    if (m_editHook && !m_editHook(row, field, v))
        return false;
    setValue(row, field, v);
    return true;
}

Qt::ItemFlags RecordTable::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags fl = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const Field &f = m_fields[size_t(index.column())];
    if (f.editable && f.slot >= 0)
        fl |= Qt::ItemIsEditable;
    return fl;
}

QVariant RecordTable::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < fieldCount())
        return m_fields[size_t(section)].def.name;
    return QAbstractTableModel::headerData(section, orientation, role);
}

void RecordTable::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= fieldCount() || m_rowCount < 2)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<QVariant> keys(static_cast<size_t>(m_rowCount));
    for (int r = 0; r < m_rowCount; ++r)
        keys[size_t(r)] = value(r, column);
    const bool numeric = isNumeric(column);
    std::vector<int> perm(static_cast<size_t>(m_rowCount));
    std::iota(perm.begin(), perm.end(), 0);
    auto less = [&](int a, int b) {
        const QVariant &x = keys[size_t(a)];
        const QVariant &y = keys[size_t(b)];
        if (x.isNull() || y.isNull())
            return x.isNull() && !y.isNull();
        if (numeric)
            return x.toDouble() < y.toDouble();
        return x.toString().compare(y.toString(), Qt::CaseInsensitive) < 0;
    };
    if (order == Qt::AscendingOrder)
        std::stable_sort(perm.begin(), perm.end(), less);
    else
        std::stable_sort(perm.begin(), perm.end(), [&](int a, int b) { return less(b, a); });

    std::vector<QVariant> cells;
    cells.reserve(m_cells.size());
    for (int r : perm)
        for (int s = 0; s < m_slots; ++s)
            cells.push_back(std::move(m_cells[size_t(r) * size_t(m_slots) + size_t(s)]));
    m_cells.swap(cells);
    // Keep persistent indexes (the current row) on the rows they pointed at.
    std::vector<int> newPos(static_cast<size_t>(m_rowCount));
    for (int i = 0; i < m_rowCount; ++i)
        newPos[size_t(perm[size_t(i)])] = i;
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex &i : from)
        to.append(index(newPos[size_t(i.row())], i.column()));
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
