/*
 * Presents a RecordTable to the view in the grid's column layout, with one model column per grid
 * column and rows one to one with the table's rows. Each structural signal of the table is relayed
 * as the matching begin/end pair, so the view follows resets, inserts, removes, cell changes and
 * reorders as they happen. No cells are stored: data() asks the grid for text, raw value,
 * alignment and colour, and edits go to the table's editValue. Across a reorder of the table, the
 * persistent indexes are saved before the move and remapped after it.
 */
#include "DataGridModel.h"

#include "DataGrid.h"
#include "Messages.h"
#include "RecordTable.h"

#include <QSignalBlocker>

DataGridModel::DataGridModel(DataGrid *grid) : QAbstractTableModel(grid), m_grid(grid) {}

// Dropping the old table, connecting the new one and the rest all happen inside one model reset,
// so the view never sees a half-switched table.
void DataGridModel::setTable(RecordTable *table)
{
    beginResetModel();
    if (m_table)
        disconnect(m_table, nullptr, this, nullptr);
    m_table = table;
    if (m_table) {
        // A reset may bring other fields (a table that takes them from its query).
        connect(m_table, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
            // The field cache is marked stale before the reset starts, so the first read after it
            // maps columns to the fields the table now has.
            m_grid->m_fieldsDirty = true;
            beginResetModel();
        });
        connect(m_table, &QAbstractItemModel::modelReset, this, &DataGridModel::endResetModel);
        // The table's begin and end signals are relayed as pairs, so every begin here is closed by
        // the matching end.
        connect(m_table, &QAbstractItemModel::rowsAboutToBeInserted, this,
                [this](const QModelIndex &, int first, int last) { beginInsertRows(QModelIndex(), first, last); });
        connect(m_table, &QAbstractItemModel::rowsInserted, this, &DataGridModel::endInsertRows);
        connect(m_table, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                [this](const QModelIndex &, int first, int last) { beginRemoveRows(QModelIndex(), first, last); });
        connect(m_table, &QAbstractItemModel::rowsRemoved, this, &DataGridModel::endRemoveRows);
        // Grid columns do not map to table columns one to one, so any change in a table row marks
        // the whole grid row. Example: table rows 3 to 5 change, and grid cells (3,0) to (5, last
        // column) are reported.
        connect(m_table, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &tl, const QModelIndex &br) {
            // With no columns there is no valid index to report.
            if (columnCount() > 0)
                emit dataChanged(index(tl.row(), 0), index(br.row(), columnCount() - 1));
        });
        connect(m_table, &QAbstractItemModel::layoutAboutToBeChanged, this, &DataGridModel::sourceLayoutAboutToChange);
        connect(m_table, &QAbstractItemModel::layoutChanged, this, &DataGridModel::sourceLayoutChanged);
        // A page of a long list that could not be read (the connection went away).
        connect(m_table, &RecordTable::fetchFailed, this, [this](const QString &why) {
            Msg::Error(QStringLiteral("读取数据失败(") + why + QLatin1Char(')'), m_grid);
        });
        // The screen's table may go before its grid: the grid lets go of it quietly, so no
        // screen slot follows a row change while the screen is being taken apart.
        connect(m_table, &QObject::destroyed, this, [this] {
            const QSignalBlocker quiet(m_grid);
            m_grid->setTable(nullptr);
        });
    }
    endResetModel();
}

// A reset makes the view read the column count and titles again.
void DataGridModel::columnsChanged()
{
    beginResetModel();
    endResetModel();
}

// Rows were reordered in the table: keep our persistent indexes (the current row) on them.
void DataGridModel::sourceLayoutAboutToChange()
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    m_layoutProxy.clear();
    m_layoutSource.clear();
    // Each of our persistent indexes is paired with a persistent index on the same table row, in
    // column 0. When the table moves its own persistent indexes during its reorder, that index
    // follows the row.
    for (const QModelIndex &i : persistentIndexList()) {
        m_layoutProxy.append(i);
        m_layoutSource.append(QPersistentModelIndex(m_table->index(i.row(), 0)));
    }
}

void DataGridModel::sourceLayoutChanged()
{
    QModelIndexList from, to;
    // Each saved index moves to the row its table partner ended on, in the same column. A partner
    // that became invalid makes the index invalid.
    for (qsizetype k = 0; k < m_layoutProxy.size(); ++k) {
        from.append(m_layoutProxy[k]);
        const QPersistentModelIndex &s = m_layoutSource[k];
        to.append(s.isValid() ? index(s.row(), m_layoutProxy[k].column()) : QModelIndex());
    }
    changePersistentIndexList(from, to);
    m_layoutProxy.clear();
    m_layoutSource.clear();
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int DataGridModel::rowCount(const QModelIndex &parent) const
{
    // Child indexes have no rows, and neither does a grid with no table.
    return parent.isValid() || !m_table ? 0 : m_table->rows();
}

int DataGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_grid->columnCount();
}

// DisplayRole gives the formatted text and EditRole the raw value. An invalid row colour returns
// null, so the view's normal colour applies.
QVariant DataGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_table)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return m_grid->cellText(index.row(), index.column());
    case Qt::EditRole:
        return m_grid->cellValue(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(m_grid->cellAlignment(index.column()));
    case Qt::ForegroundRole: {
        const QColor c = m_grid->rowColor(index.row());
        return c.isValid() ? QVariant(c) : QVariant();
    }
    default:
        return QVariant();
    }
}

bool DataGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const int field = index.isValid() ? m_grid->fieldOf(index.column()) : -1;
    // An edit is refused for a column with no field, for a cell that flags() does not mark
    // editable, and for any role other than EditRole.
    if (!m_table || field < 0 || !(flags(index) & Qt::ItemIsEditable))
        return false;
    return role == Qt::EditRole && m_table->editValue(index.row(), field, value);
}

Qt::ItemFlags DataGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const int field = m_grid->fieldOf(index.column());
    // A cell is editable only when the grid is not read-only, the column is marked editable, the
    // field exists and the field is not calculated. A non-negative field already implies that a
    // table is set.
    if (!m_grid->isReadOnly() && m_grid->column(index.column()).editable && field >= 0 && !m_table->isCalculated(field))
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant DataGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Horizontal titles come from the column definitions and are centred. Everything else is left
    // to the base class.
    if (orientation == Qt::Horizontal && section >= 0 && section < m_grid->columnCount()) {
        if (role == Qt::DisplayRole)
            return m_grid->column(section).title;
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

void DataGridModel::sort(int column, Qt::SortOrder order)
{
    // Columns outside the grid, or without a field, are not sorted.
    const int field = column >= 0 && column < m_grid->columnCount() ? m_grid->fieldOf(column) : -1;
    if (m_table && field >= 0)
        m_table->sort(field, order);
}
