/*
 * RecordTable is a Qt table model that keeps each stored field in a numbered slot of a flat
 * row-major cell vector, while calculated fields have no slot and are computed through their
 * callback on each read. A list is either loaded whole (from a query or from given rows) or paged.
 * A paged list counts its rows and sums its numeric fields in one statement, then cell() reads
 * pages on demand through fetchPage, seeking from a held page's key where it can and dropping the
 * least recently used pages. Rows removed from a paged list are recorded by their statement row,
 * and appended rows are kept apart after the statement's rows. Fields set by the screen are kept
 * across loads; otherwise each load takes them from the query and types them from the values it
 * reads.
 */
#include "RecordTable.h"

#include "Dialect.h"
#include "Sql.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <map>
#include <numeric>

namespace {

// A field name spliced into an order: only the program's own plain names.
QString orderColumn(const QString &field)
{
    // Only an identifier passes, so nothing but a plain column name is ever spliced into an ORDER
    // BY or a sum().
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!plain.match(field).hasMatch())
        throw DbError(QStringLiteral("数据集没有字段“%1”").arg(field));
    // Qualified with the alias v, which OpenAll, openPaged and fetchPage give to the wrapped
    // select.
    return QStringLiteral("v.") + field;
}

// A page read straight after the previous one doubles that page's length, but never past this.
constexpr int LongestPage = 16384; // rows read at once when a list is read through (printing)

struct OrderKey {
    // Looked up by name in a result record (rec.indexOf) to read a row's key back out.
    QString name;   // the statement's column
    QString column; // "v.name"
    bool descending = false;
};

// The key fields of a list's order ("name" or "name desc").
QList<OrderKey> orderKeys(const QStringList &keyOrder)
{
    QList<OrderKey> keys;
    for (const QString &k : keyOrder) {
        // simplified() collapses runs of spaces, so "code  DESC" splits into two parts and gives
        // {code, v.code, descending}. A second word other than desc (such as "asc") or a third
        // word is refused.
        const QStringList parts = k.simplified().split(QLatin1Char(' '));
        const bool desc = parts.size() == 2 && parts[1].compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0;
        if (parts.size() > 2 || (parts.size() == 2 && !desc))
            throw DbError(QStringLiteral("数据集没有字段“%1”").arg(k));
        keys.append({parts[0], orderColumn(parts[0]), desc});
    }
    return keys;
}

} // namespace

// Reads the whole list in one query ordered by every key; with no keys, no order by is added to
// the wrapped select.
QSqlQuery OpenAll(const PagedSource &list)
{
    QStringList order;
    for (const OrderKey &k : orderKeys(list.keyOrder))
        order.append(k.column + (k.descending ? QStringLiteral(" desc") : QString()));
    QString sql = QStringLiteral("select * from (%1) v").arg(list.select);
    if (!order.isEmpty())
        sql += QStringLiteral(" order by ") + order.join(QStringLiteral(", "));
    return OpenList(sql, list.params);
}

// A paged list: its statement, order and count at the load, the pages held, and what was
// changed through the table since.
struct RecordTable::Paged {
    struct Chunk {
        int count = 0;
        // Row-major: the cell for row r and slot s is at r * m_slots + s.
        std::vector<QVariant> cells; // count rows of the table's slots
        // The value of Paged::clock at the page's last read; fetchPage drops the smallest first.
        quint64 used = 0;
        // The key values of its first and last row as read (empty: not to be read on from).
        QVariantList firstKey, lastKey;
    };
    PagedSource source;
    QList<OrderKey> keys; // of source.keyOrder
    QString sortField;    // empty: the source's own order
    bool descending = false;
    // Rows of the statement, not counting removals or appended rows; the model shows count -
    // removed.size() + appended rows.
    int count = 0;               // rows of the statement at the load
    // Kept sorted so that sourceRowOf can walk it once to skip the removed rows.
    std::vector<int> removed;    // rows of the statement removed through the table, ascending
    // Shown after the statement's remaining rows, m_slots cells per row.
    std::vector<QVariant> extra; // rows appended through the table
    // Filled by openPaged's sums, then moved by setValue and removeRow, so sum() never has to read
    // every page.
    QHash<int, double> totals;   // numeric field -> sum over every row
    std::map<int, Chunk> chunks; // pages held, by their first row of the statement
    // The total of the held pages' counts, compared with HeldRows.
    int held = 0;
    quint64 clock = 0;
    // Once set, fetchPage reads nothing more until openPaged clears it, so one failure is
    // signalled only once.
    QString error;
};

RecordTable::RecordTable(QObject *parent) : QAbstractTableModel(parent) {}

RecordTable::~RecordTable() = default;

void RecordTable::setFields(const QList<RecordField> &fields)
{
    // Any rows and page state are dropped, and slots are numbered in the given order. Clearing
    // m_autoFields makes the next load fill these fields by name instead of replacing them.
    beginResetModel();
    m_paged.reset();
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
    // A paged list is dropped outright, because its pages are laid out at the old slot width.
    if (m_paged) {
        m_paged.reset();
        m_rowCount = 0;
    }
    // A new stored slot in every existing row.
    std::vector<QVariant> cells;
    // A loaded list is copied with one more empty slot per row; for example, 3 rows of 2 slots
    // become 3 rows of 3 slots, with the third slot empty.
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
    // Slot -1 means no storage: value() calls calc each time, and setValue and editValue do
    // nothing for this field.
    m_fields.push_back(Field{RecordField{name, type}, std::move(calc), -1, false});
    endResetModel();
    return fieldCount() - 1;
}

int RecordTable::fieldIndex(const QString &name) const
{
    // The first case-insensitive match wins.
    for (int i = 0; i < fieldCount(); ++i)
        if (m_fields[size_t(i)].def.name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

static FieldType typeOfValue(const QVariant &v)
{
    // Any value that is not a double, float or integer type counts as Text.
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

// A value already of its field's type, kept as it is (moved in, where it can be).
static bool ofFieldType(FieldType type, const QVariant &v)
{
    // Only the exact stored representations count, so an int or a float still goes through
    // normalised() to become qlonglong or double.
    switch (type) {
    case FieldType::Float:
        return v.typeId() == QMetaType::Double;
    case FieldType::Integer:
        return v.typeId() == QMetaType::LongLong;
    case FieldType::Text:
        return v.typeId() == QMetaType::QString;
    }
    return false;
}

// Converts a value to the field's stored form: double for Float, qlonglong for Integer and QString
// for Text. A blank or whitespace-only string in a numeric field becomes null rather than 0; for
// example, " " gives null, "12" gives 12 and "abc" gives 0, from the failed conversion.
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
    // Drops any paged state and reads every row of an already executed query into m_cells.
    beginResetModel();
    m_paged.reset();
    const QSqlRecord rec = query.record();
    // Fields taken from the query are typed by their first value that is not empty.
    std::vector<int> undecided;
    // With no fields, or with fields last taken from a query, the query's columns replace them.
    // Because takeColumns puts those columns first and in order, field c is query column c here.
    if (m_fields.empty() || m_autoFields) {
        takeColumns(rec);
        for (int c = 0; c < rec.count(); ++c)
            undecided.push_back(c);
    }
    // Query column of every stored slot (-1: not in the query).
    std::vector<int> source, fieldOfSlot;
    // Screen fields are matched to query columns by name; a field the query lacks stays empty in
    // every row.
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
            // Each still-undecided field takes its type from its first non-null value, before that
            // value is normalised, so later rows are converted to that type.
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
        // A column that was null in every row has no value to go by, so the record's declared
        // metatype is used through a null QVariant of that type.
        const QMetaType::Type t = QMetaType::Type(rec.field(f).metaType().id());
        m_fields[size_t(f)].def.type = typeOfValue(QVariant(QMetaType(t)));
    }
    m_open = true;
    endResetModel();
}

void RecordTable::takeColumns(const QSqlRecord &rec)
{
    // The query's columns, then the calculated fields the screen added.
    std::vector<Field> fields;
    // Every column starts as Text until load or loadPaged settles its type. Stored screen fields
    // are dropped, and calculated ones are moved after the columns.
    m_slots = 0;
    for (int c = 0; c < rec.count(); ++c)
        fields.push_back(Field{RecordField{rec.fieldName(c), FieldType::Text}, {}, m_slots++, false});
    for (Field &f : m_fields)
        if (f.calc)
            fields.push_back(std::move(f));
    m_fields.swap(fields);
    m_autoFields = true;
}

void RecordTable::mapSlots(const std::function<int(const QString &)> &columnOf, std::vector<int> &source,
                           std::vector<int> &fieldOfSlot) const
{
    // For each slot, its field's source column (-1 when columnOf has none) and the field that owns
    // the slot; calculated fields own no slot and are skipped.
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
    // Copies the rows and hands them to the overload that moves values in.
    loadRows(names, QList<QVariantList>(rows));
}

void RecordTable::loadRows(const QStringList &names, QList<QVariantList> &&rows)
{
    beginResetModel();
    m_paged.reset();
    std::vector<int> source, fieldOfSlot;
    // Unlike load, the fields are never replaced or retyped: names only locates each field's value
    // within a row.
    mapSlots([&names](const QString &name) { return int(names.indexOf(name)); }, source, fieldOfSlot);
    m_cells.clear();
    m_cells.reserve(size_t(rows.size()) * size_t(m_slots));
    for (QVariantList &row : rows)
        for (int s = 0; s < m_slots; ++s) {
            const int c = source[size_t(s)];
            // A row shorter than names, or a null value, leaves the slot empty.
            if (c < 0 || c >= row.size() || row.at(c).isNull()) {
                m_cells.emplace_back();
                continue;
            }
            QVariant &v = row[c];
            const int field = fieldOfSlot[size_t(s)];
            // A value already of the field's type is moved in without conversion; any other value
            // is normalised.
            m_cells.push_back(ofFieldType(m_fields[size_t(field)].def.type, v) ? std::move(v) : normalised(field, v));
        }
    m_rowCount = int(rows.size());
    m_open = true;
    endResetModel();
}

void RecordTable::close()
{
    // Leaves the table not open; clearRows below leaves it open with no rows.
    beginResetModel();
    m_paged.reset();
    m_cells.clear();
    m_rowCount = 0;
    m_open = false;
    endResetModel();
}

void RecordTable::clearRows()
{
    beginResetModel();
    m_paged.reset();
    m_cells.clear();
    m_rowCount = 0;
    m_open = true;
    endResetModel();
}

QVariant RecordTable::value(int row, int field) const
{
    // Out-of-range rows or fields read as null rather than raising.
    if (row < 0 || row >= m_rowCount || field < 0 || field >= fieldCount())
        return QVariant();
    const Field &f = m_fields[size_t(field)];
    if (f.calc)
        return f.calc(*this, row);
    // On a paged list this may read a page from the database, and it gives null when that read
    // fails.
    const QVariant *c = cell(row, f.slot);
    return c ? *c : QVariant();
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
    // A null value counts as 0.
    return v.isNull() ? 0.0 : v.toDouble();
}

QString RecordTable::text(int row, const QString &name) const
{
    return value(row, name).toString();
}

void RecordTable::setValue(int row, int field, const QVariant &v)
{
    // Does not check the editable flag; only setData checks it.
    if (row < 0 || row >= m_rowCount || field < 0 || field >= fieldCount())
        return;
    const Field &f = m_fields[size_t(field)];
    QVariant *c = cell(row, f.slot);
    // No cell exists for a calculated field or an unread paged row, so the call does nothing.
    if (!c)
        return;
    const QVariant nv = normalised(field, v);
    // The running total moves by the difference; for example, replacing 5 with 8 adds 3, and a
    // null value counts as 0.
    if (m_paged && m_paged->totals.contains(field))
        m_paged->totals[field] += nv.toDouble() - c->toDouble();
    *c = nv;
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
    // On a paged list, the new row goes after the statement's shown rows, with every slot empty.
    std::vector<QVariant> &cells = m_paged ? m_paged->extra : m_cells;
    cells.resize(cells.size() + size_t(m_slots));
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
    if (m_paged) {
        Paged &p = *m_paged;
        // Its values leave the sums.
        for (auto it = p.totals.begin(); it != p.totals.end(); ++it)
            if (const QVariant *c = cell(row, m_fields[size_t(it.key())].slot))
                it.value() -= c->toDouble();
        const int shown = p.count - int(p.removed.size());
        // An appended row is erased from extra. A statement row stays in its page and is only
        // recorded in removed, which sourceRowOf then skips.
        if (row >= shown) {
            const auto first = p.extra.begin() + std::ptrdiff_t(row - shown) * m_slots;
            p.extra.erase(first, first + m_slots);
        } else {
            const int s = sourceRowOf(row);
            // Keeps removed ascending; for example, with removed {1}, removing shown row 3 maps it
            // to statement row 4 and gives {1, 4}.
            p.removed.insert(std::upper_bound(p.removed.begin(), p.removed.end(), s), s);
        }
    } else {
        const auto first = m_cells.begin() + std::ptrdiff_t(row) * m_slots;
        m_cells.erase(first, first + m_slots);
    }
    --m_rowCount;
    endRemoveRows();
}

double RecordTable::sum(int field) const
{
    // Database sums as since adjusted; a calculated field has no entry there and gives 0.
    if (m_paged)
        return m_paged->totals.value(field);
    // A loaded list adds every non-null value, calculated fields included.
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
    // Goes through editValue, so the edit hook applies to grid edits too.
    return editValue(index.row(), index.column(), value);
}

bool RecordTable::editValue(int row, int field, const QVariant &value)
{
    // Does not check the editable flag, only that the field is stored.
    if (row < 0 || row >= m_rowCount || field < 0 || field >= fieldCount() || m_fields[size_t(field)].slot < 0)
        return false;
    QVariant v = value;
    // The hook may change v before it is stored, or refuse the edit by returning false, which
    // leaves the cell untouched.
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
    // Needs both the flag and a slot, so a calculated field is never editable.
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
    // A paged list on a stored field puts that field first in fetchPage's ORDER BY, ahead of the
    // list's keys, and reloadPaged then recounts and drops every page, removal and appended row.
    if (m_paged && column >= 0 && column < fieldCount() && !isCalculated(column)) {
        // The statement orders a paged list; the model's sort is a slot, so a failure is
        // reported, not raised.
        m_paged->sortField = m_fields[size_t(column)].def.name;
        m_paged->descending = order == Qt::DescendingOrder;
        try {
            reloadPaged();
        } catch (const DbError &e) {
            m_paged->error = e.message();
            QMetaObject::invokeMethod(
                this, [this, m = e.message()] { emit fetchFailed(m); }, Qt::QueuedConnection);
        }
        return;
    }
    // A paged list sorted on a calculated field is left as it is.
    if (m_paged || column < 0 || column >= fieldCount() || m_rowCount < 2)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The keys are taken once per row, so a calculated field is computed only once per row during
    // the sort.
    std::vector<QVariant> keys(static_cast<size_t>(m_rowCount));
    for (int r = 0; r < m_rowCount; ++r)
        keys[size_t(r)] = value(r, column);
    const bool numeric = isNumeric(column);
    std::vector<int> perm(static_cast<size_t>(m_rowCount));
    std::iota(perm.begin(), perm.end(), 0);
    // Nulls come first; numeric fields compare as doubles, and other fields as case-insensitive
    // text.
    auto less = [&](int a, int b) {
        const QVariant &x = keys[size_t(a)];
        const QVariant &y = keys[size_t(b)];
        if (x.isNull() || y.isNull())
            return x.isNull() && !y.isNull();
        if (numeric)
            return x.toDouble() < y.toDouble();
        return x.toString().compare(y.toString(), Qt::CaseInsensitive) < 0;
    };
    // A stable sort keeps equal rows in their previous order. The flipped comparator for
    // descending order also puts nulls last.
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

// ---- paged lists

void RecordTable::loadPaged(const PagedSource &source)
{
    // When no fields were set, or the last ones came from a query, one row is read with limit 1 to
    // take the columns and type each one. Where that row holds a null, or there is no row, the
    // declared type is used.
    beginResetModel();
    m_paged = std::make_unique<Paged>();
    m_paged->source = source;
    m_cells.clear();
    try {
        if (m_fields.empty() || m_autoFields) {
            // The statement's columns, typed by the first row's values (or as the database
            // declares them where that row has none).
            SqlQuery q(QStringLiteral("select * from (%1) v limit 1").arg(source.select));
            for (auto it = source.params.cbegin(); it != source.params.cend(); ++it)
                q.bind(it.key(), it.value());
            q.exec();
            const QSqlRecord rec = q.raw().record();
            takeColumns(rec);
            const bool first = q.next();
            for (int c = 0; c < rec.count(); ++c) {
                const QVariant v = first ? Dialect::readValue(q.raw().value(c)) : QVariant();
                m_fields[size_t(c)].def.type =
                    v.isNull() ? typeOfValue(QVariant(QMetaType(rec.field(c).metaType().id()))) : typeOfValue(v);
            }
        }
        openPaged();
    } catch (...) {
        m_paged.reset();
        m_rowCount = 0;
        m_open = false;
        endResetModel();
        throw;
    }
    m_open = true;
    endResetModel();
}

void RecordTable::reloadPaged()
{
    if (!m_paged)
        return;
    // Keeps the source and the sort field, and drops every page, removal and appended row. A
    // failure leaves zero rows but keeps the paged state, so lastFetchError and a later reload
    // still work.
    beginResetModel();
    try {
        openPaged();
    } catch (...) {
        m_rowCount = 0;
        endResetModel();
        throw;
    }
    endResetModel();
}

QString RecordTable::lastFetchError() const
{
    return m_paged ? m_paged->error : QString();
}

// The count and the sums of every numeric field in one statement; the first page is read
// when the grid asks for it.
void RecordTable::openPaged()
{
    // Starts again from the statement; no page is held until pagedCell asks for one.
    Paged &p = *m_paged;
    p.chunks.clear();
    p.held = 0;
    p.removed.clear();
    p.extra.clear();
    p.totals.clear();
    p.error.clear();
    p.count = 0;
    m_rowCount = 0;
    p.keys = orderKeys(p.source.keyOrder);
    QStringList sums;
    QList<int> summed;
    // Only stored numeric fields are summed. A field name that is not a plain identifier makes
    // orderColumn raise here. For example, fields code, qty and price give select count(*),
    // sum(v.qty), sum(v.price) from (...) v, and totals {1: qty sum, 2: price sum}.
    for (int f = 0; f < fieldCount(); ++f)
        if (!isCalculated(f) && isNumeric(f)) {
            sums.append(QStringLiteral("sum(%1)").arg(orderColumn(m_fields[size_t(f)].def.name)));
            summed.append(f);
        }
    SqlQuery q(
        QStringLiteral("select count(*)%1 from (%2) v")
            .arg(sums.isEmpty() ? QString() : QStringLiteral(", ") + sums.join(QStringLiteral(", ")), p.source.select));
    for (auto it = p.source.params.cbegin(); it != p.source.params.cend(); ++it)
        q.bind(it.key(), it.value());
    q.exec();
    // With no result row, the count stays 0.
    if (q.next()) {
        p.count = int(q.toInt(0));
        for (int k = 0; k < summed.size(); ++k)
            p.totals.insert(summed[k], q.toDouble(k + 1));
    }
    m_rowCount = p.count;
}

int RecordTable::sourceRowOf(int row) const
{
    // Each removed statement row at or before the running position moves it on by one. For
    // example, with removed {2, 3}, shown row 2 steps to 3 and then to 4, so it is statement row
    // 4.
    int s = row;
    for (int x : m_paged->removed) {
        if (x > s)
            break;
        ++s;
    }
    return s;
}

QVariant *RecordTable::cell(int row, int slot) const
{
    // Gives null for a calculated field (slot -1) or for a row out of range.
    if (row < 0 || row >= m_rowCount || slot < 0)
        return nullptr;
    if (m_paged)
        return pagedCell(row, slot);
    // Cells are filled lazily from const readers on the paged path, so both paths hand back a
    // non-const pointer.
    return const_cast<QVariant *>(&m_cells[size_t(row) * size_t(m_slots) + size_t(slot)]);
}

QVariant *RecordTable::pagedCell(int row, int slot) const
{
    Paged &p = *m_paged;
    const int shown = p.count - int(p.removed.size());
    if (row >= shown)
        return &p.extra[size_t(row - shown) * size_t(m_slots) + size_t(slot)];
    const int s = sourceRowOf(row);
    // Finds the page with the greatest start at or before s that still covers s.
    auto holding = [&p, s] {
        auto it = p.chunks.upper_bound(s);
        if (it == p.chunks.begin())
            return p.chunks.end();
        --it;
        return s < it->first + it->second.count ? it : p.chunks.end();
    };
    auto it = holding();
    if (it == p.chunks.end()) {
        fetchPage(s);
        it = holding();
        // The read failed or gave nothing, so the cell reads as empty.
        if (it == p.chunks.end())
            return nullptr;
    }
    // Stamps the page as most recently used, so eviction keeps it.
    it->second.used = ++p.clock;
    return &it->second.cells[size_t(s - it->first) * size_t(m_slots) + size_t(slot)];
}

// Reads the page that holds row `s` of the statement: the block of PageRows around it, or,
// right after the page before it (a list read through), a page twice as long as that one.
// Pages least recently read go when more than HeldRows rows are held. A failure is kept and
// signalled once; the rows then read as empty.
void RecordTable::fetchPage(int s) const
{
    Paged &p = *m_paged;
    // After one failure nothing more is read until openPaged clears the error.
    if (!p.error.isEmpty())
        return;
    // The aligned block holding s; for a page size P, s = 2P + 5 gives start 2P and end 3P.
    int start = s - s % PageRows;
    int end = start + PageRows;
    const auto next = p.chunks.upper_bound(s);
    if (next != p.chunks.begin()) {
        const auto prev = std::prev(next);
        const int prevEnd = prev->first + prev->second.count;
        // The previous page ends exactly at s, so the list is being read through. For example, a
        // previous page of 200 rows makes this one 400 rows, capped at LongestPage.
        if (prevEnd == s) {
            start = s;
            end = s + qMin(prev->second.count * 2, LongestPage);
        } else if (prevEnd > start) {
            start = prevEnd;
        }
    }
    // It is trimmed to the next held page and to the count, so pages never overlap.
    if (next != p.chunks.end())
        end = qMin(end, next->first);
    end = qMin(end, p.count);
    if (end <= start)
        return;

    // The page is reached from the list's start or end, or, in the list's own order, from the
    // key of a held page before or after it: whichever skips the fewest rows. Read backwards,
    // the statement runs in the opposite order and the rows are placed from the page's end.
    const QList<OrderKey> &keys = p.keys;
    // By default a page is reached by offset from the start, or, past the middle, by reading from
    // the end in reverse. For example, with count 1000 and rows 800 to 900, the statement is read
    // backwards and skips 100 rows.
    bool backwards = start > p.count / 2;
    int skip = backwards ? p.count - end : start;
    const QVariantList *seek = nullptr; // rows after this key (backwards: before it)
    // A single row-value comparison against a key only follows the list's order when all keys run
    // the same way.
    const bool oneWay = std::all_of(keys.cbegin(), keys.cend(),
                                    [&keys](const OrderKey &k) { return k.descending == keys.front().descending; });
    // Seeking needs a seekable source and the list's own keys; a grid sort field could place a key
    // anywhere.
    if (p.source.seekable && p.sortField.isEmpty() && !keys.isEmpty() && oneWay) {
        if (next != p.chunks.begin()) {
            const auto prev = std::prev(next);
            const int gap = start - (prev->first + prev->second.count);
            // Seeks after the previous page's last key when its gap is no bigger than the offset;
            // for example, a previous page ending at 500 with start 500 gives offset 0.
            if (!prev->second.lastKey.isEmpty() && gap >= 0 && gap <= skip) {
                backwards = false;
                skip = gap;
                seek = &prev->second.lastKey;
            }
        }
        // Seeks before the next page's first key, reading backwards, when that skips fewer rows.
        if (next != p.chunks.end() && !next->second.firstKey.isEmpty() && next->first - end < skip) {
            backwards = true;
            skip = next->first - end;
            seek = &next->second.firstKey;
        }
    }

    Paged::Chunk chunk;
    try {
        // When reading backwards, every ascending key runs descending and every descending key
        // runs ascending.
        const QString asc = backwards ? QStringLiteral(" desc") : QString();
        const QString desc = backwards ? QString() : QStringLiteral(" desc");
        QStringList order;
        if (!p.sortField.isEmpty())
            order.append(orderColumn(p.sortField) + (p.descending ? desc : asc));
        QStringList keyColumns, keyValues;
        for (int i = 0; i < keys.size(); ++i) {
            order.append(keys[i].column + (keys[i].descending ? desc : asc));
            keyColumns.append(keys[i].column);
            keyValues.append(QStringLiteral(":jxc_k%1").arg(i));
        }
        QString where;
        if (seek) {
            // Later in the list is greater on ascending keys, smaller on descending ones.
            const bool greater = backwards == keys.front().descending;
            const QString op = greater ? QStringLiteral(" > ") : QStringLiteral(" < ");
            where = keys.size() == 1
                        ? QStringLiteral(" where ") + keyColumns[0] + op + keyValues[0]
                        : QStringLiteral(" where (%1)%2(%3)")
                              .arg(keyColumns.join(QStringLiteral(", ")), op, keyValues.join(QStringLiteral(", ")));
        }
        SqlQuery q(QStringLiteral("select * from (%1) v%2 order by %3 limit :jxc_rows offset :jxc_skip")
                       .arg(p.source.select, where, order.join(QStringLiteral(", "))));
        for (auto it = p.source.params.cbegin(); it != p.source.params.cend(); ++it)
            q.bind(it.key(), it.value());
        if (seek)
            for (int i = 0; i < keys.size(); ++i)
                q.bind(keyValues[i], seek->value(i));
        const int rows = end - start;
        q.bind(QStringLiteral(":jxc_rows"), rows).bind(QStringLiteral(":jxc_skip"), skip);
        q.exec();
        const QSqlRecord rec = q.raw().record();
        std::vector<int> source, fieldOfSlot;
        mapSlots([&rec](const QString &name) { return rec.indexOf(name); }, source, fieldOfSlot);
        std::vector<int> keyAt;
        // -1 when a key column is missing, which makes rowKey give an empty key.
        for (const OrderKey &k : keys)
            keyAt.push_back(rec.indexOf(k.name));
        // The key of the row just read; empty when a key field is missing or empty.
        auto rowKey = [&] {
            QVariantList key;
            for (int c : keyAt) {
                const QVariant v = c < 0 ? QVariant() : Dialect::readValue(q.raw().value(c));
                if (v.isNull())
                    return QVariantList();
                key.append(v);
            }
            return key;
        };
        chunk.cells.resize(size_t(rows) * size_t(m_slots));
        // Rows gone since the count stay empty (at the page's end, or its start when read backwards).
        int read = 0;
        for (; read < rows && q.next(); ++read) {
            // When read backwards, the first row read is the page's last.
            const int at = backwards ? rows - 1 - read : read;
            for (int sl = 0; sl < m_slots; ++sl) {
                const int c = source[size_t(sl)];
                const QVariant v = c < 0 ? QVariant() : Dialect::readValue(q.raw().value(c));
                if (!v.isNull())
                    chunk.cells[size_t(at) * size_t(m_slots) + size_t(sl)] = normalised(fieldOfSlot[size_t(sl)], v);
            }
            // Keys are kept only for rows at the page's two ends, the only places a later seek
            // starts from.
            if (p.source.seekable && at == 0)
                chunk.firstKey = rowKey();
            if (p.source.seekable && at == rows - 1)
                chunk.lastKey = rowKey();
        }
        // A short page's ends are not the rows counted there, so seeking from it could skip or
        // repeat rows.
        if (read < rows) { // a short page: its ends are not where they were counted
            chunk.firstKey.clear();
            chunk.lastKey.clear();
        }
        // The count requested, not the count read, so the page still covers its whole range.
        chunk.count = rows;
    } catch (const DbError &e) {
        p.error = e.message();
        auto *self = const_cast<RecordTable *>(this);
        // The signal is queued, so it reaches listeners after this read (possibly inside data())
        // has returned.
        QMetaObject::invokeMethod(
            self, [self, m = e.message()] { emit self->fetchFailed(m); }, Qt::QueuedConnection);
        return;
    }
    chunk.used = ++p.clock;
    p.held += chunk.count;
    p.chunks.emplace(start, std::move(chunk));
    // The page just read is never dropped, and one page always stays, even when it alone holds
    // more than HeldRows rows.
    while (p.held > HeldRows && p.chunks.size() > 1) {
        auto oldest = p.chunks.end();
        for (auto it = p.chunks.begin(); it != p.chunks.end(); ++it)
            if (it->first != start && (oldest == p.chunks.end() || it->second.used < oldest->second.used))
                oldest = it;
        p.held -= oldest->second.count;
        p.chunks.erase(oldest);
    }
}
