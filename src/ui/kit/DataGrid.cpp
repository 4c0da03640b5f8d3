/*
 * Shows a RecordTable in a QTableView through a list of column definitions. DataGridModel relays
 * the table's changes to the view and asks the grid for each cell's text, raw value, alignment and
 * colour. Column-to-field lookups and footer values are kept in mutable caches. Field lookups are
 * rebuilt after setColumns, setTable or a table reset. Footer values are recomputed after any
 * reload, insert, remove or cell change. After each load or change, number columns are widened by
 * guessing which row prints longest and measuring only that row. updateGeometries keeps the
 * viewport's bottom margin free for the footer widget and places it there.
 */
#include "DataGrid.h"

#include "BandHeader.h"
#include "DataGridModel.h"
#include "DisplayFormat.h"
#include "GridFooter.h"
#include "NumberEdit.h"
#include "RecordTable.h"

#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <cmath>

namespace {
// About how many characters `v` takes when shown with `fewest` to `decimals` decimals (-1: as
// the value is): its whole digits, sign and the decimals it needs. Only compared between rows.
int GuessNumberLength(double v, int fewest, int decimals)
{
    // Example: v = -1234.5 with decimals 2 and fewest 0 gives whole 4. The loop stops at 12345, so
    // needed is 1. The result is 1 + 4 + 1 + 2 = 8, the length of "-1,234.5".
    const double a = std::fabs(v);
    // Values below 1 count one whole digit, the leading "0".
    const int whole = a < 1 ? 1 : int(std::floor(std::log10(a))) + 1;
    // With no format, only the digits a double can hold are tried: 15 significant digits less the
    // whole ones.
    const int most = decimals < 0 ? qMax(0, 15 - whole) : decimals;
    int needed = 0;
    double scaled = a;
    for (int d = 1; d <= most; ++d) {
        // The tolerance grows with the value, so rounding noise in a large scaled number does not
        // count as one more decimal.
        if (std::fabs(scaled - std::round(scaled)) < 1e-9 * qMax(1.0, scaled))
            break;
        scaled *= 10;
        needed = d;
    }
    needed = qMax(needed, fewest);
    // whole / 3 stands for the group separators, and the extra 1 is the decimal point when there
    // are decimals.
    return (v < 0 ? 1 : 0) + whole + whole / 3 + (needed > 0 ? needed + 1 : 0);
}

// Numbers are edited in a NumberEdit with the decimals of the column's format.
class GridDelegate : public QStyledItemDelegate {
public:
    explicit GridDelegate(DataGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    // Non-numeric columns get the default editor. Number columns get a NumberEdit limited to the
    // format's most decimals, or 4 when the column has no format.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (!m_grid->isNumeric(index.column()))
            return QStyledItemDelegate::createEditor(parent, option, index);
        const QString fmt = m_grid->column(index.column()).format;
        return new NumberEdit(fmt.isEmpty() ? 4 : DisplayFormat::MaxDecimals(fmt), parent);
    }
    // The editor starts from the EditRole value (the raw field value from cellValue), not from the
    // formatted display text.
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (auto *n = qobject_cast<NumberEdit *>(editor))
            n->setVariant(index.data(Qt::EditRole));
        else
            QStyledItemDelegate::setEditorData(editor, index);
    }
    // The NumberEdit's value goes back through EditRole, so DataGridModel::setData passes it to
    // the table's editValue.
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        if (auto *n = qobject_cast<NumberEdit *>(editor))
            model->setData(index, n->variant(), Qt::EditRole);
        else
            QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    DataGrid *m_grid;
};
} // namespace

// The footer is made before the connections below that target it. The model is set before
// selectionModel() is connected, because setModel gives the view a new selection model.
DataGrid::DataGrid(QWidget *parent) : QTableView(parent)
{
    m_footer = new GridFooter(this);
    m_footer->hide();
    m_header = new BandHeader(this);
    setHorizontalHeader(m_header);
    m_model = new DataGridModel(this);
    setModel(m_model);
    setItemDelegate(new GridDelegate(this));

    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Starts read-only, matching m_readOnly; setReadOnly(false) turns editing on.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(false);
    setWordWrap(false);
    verticalHeader()->hide();
    // Fixed row heights keep lists of any length instant.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows are as tall as the font plus 8 pixels until setDefaultRowHeight changes it.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setStretchLastSection(false);

    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &DataGrid::headerClicked);
    // The footer lays out its cells by column position, so any column resize or horizontal scroll
    // repaints it.
    connect(horizontalHeader(), &QHeaderView::sectionResized, m_footer, qOverload<>(&QWidget::update));
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, m_footer, qOverload<>(&QWidget::update));
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &cur) { emit currentRowChanged(cur.isValid() ? cur.row() : -1); });
    connect(this, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &i) { emit rowDoubleClicked(i.row()); });

    connect(m_model, &QAbstractItemModel::modelReset, this, &DataGrid::rowsReloaded);
    connect(m_model, &QAbstractItemModel::dataChanged, this, &DataGrid::cellsChanged);
    // Inserted rows change the footer totals, and only the new rows are measured for width.
    connect(m_model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first, int last) {
        invalidateFooter();
        fitNumberColumns(first, last);
    });
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &DataGrid::invalidateFooter);
}

DataGrid::~DataGrid() = default;

// Returns false when the current cell has no open editor. Committing goes through the delegate's
// setModelData before the editor is closed. NoHint leaves the current cell where it is.
bool DataGrid::closeCellEditor(bool commit)
{
    QWidget *editor = indexWidget(currentIndex());
    if (!editor)
        return false;
    if (commit)
        commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

// Old sort state refers to old column indexes, so it is cleared. The model is reset before the
// per-column settings below, so the view has the new column count. updateGeometries runs again
// because the footer may appear or vanish. Number columns are fitted last, starting from the
// defined widths.
void DataGrid::setColumns(const QList<GridColumn> &columns)
{
    m_columns = columns;
    m_fieldsDirty = true;
    m_sortColumn = -1;
    horizontalHeader()->setSortIndicatorShown(false);
    m_model->columnsChanged();
    QStringList bands;
    for (int c = 0; c < columnCount(); ++c) {
        horizontalHeader()->setSectionResizeMode(c, m_columns[c].stretch ? QHeaderView::Stretch
                                                                          : QHeaderView::Interactive);
        setColumnWidth(c, m_columns[c].width);
        setColumnHidden(c, !m_columns[c].visible);
        bands.append(m_columns[c].band);
    }
    m_header->setBands(bands);
    updateGeometries();
    fitNumberColumns();
}

// Field names match without regard to case; the first matching column wins.
int DataGrid::columnOf(const QString &field) const
{
    for (int c = 0; c < columnCount(); ++c)
        if (m_columns[c].field.compare(field, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

// The field cache is marked stale before the model reset, so cell reads during the reset map
// columns to the new table's fields.
void DataGrid::setTable(RecordTable *table)
{
    m_table = table;
    m_fieldsDirty = true;
    m_model->setTable(table);
    fitNumberColumns();
}

// Out-of-range columns are ignored. The footer is repainted because it skips hidden columns'
// cells.
void DataGrid::setColumnVisible(int col, bool visible)
{
    if (col < 0 || col >= columnCount())
        return;
    m_columns[col].visible = visible;
    setColumnHidden(col, !visible);
    m_footer->update();
}

void DataGrid::setRowColor(RowColorFunc f)
{
    m_rowColor = std::move(f);
    viewport()->update();
}

// Editing also needs the column to be editable and its field not calculated; DataGridModel::flags
// checks both.
void DataGrid::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                             : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                   QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
}

void DataGrid::setDefaultRowHeight(int px)
{
    verticalHeader()->setDefaultSectionSize(px);
}

int DataGrid::currentRow() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() : -1;
}

// Out-of-range rows are ignored. The current column is kept; with no current cell, the first
// column that is not hidden is used. Example: with three columns and columns 0 and 1 hidden, the
// cursor goes to column 2. The last column is used even when it is hidden. The whole row is
// selected and scrolled into view.
void DataGrid::setCurrentRow(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    int col = currentIndex().isValid() ? currentIndex().column() : 0;
    while (col < columnCount() - 1 && isColumnHidden(col))
        ++col;
    const QModelIndex i = m_model->index(row, col);
    selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(i);
}

// With no current row, the cursor goes to row 0 whatever delta is. Otherwise the move is clamped:
// with 5 rows, row 4 moved by +1 stays at row 4, and the call still returns true.
bool DataGrid::moveCurrentRow(int delta)
{
    const int n = m_model->rowCount();
    if (n == 0)
        return false;
    const int cur = currentRow();
    setCurrentRow(cur < 0 ? 0 : qBound(0, cur + delta, n - 1));
    return true;
}

// Returns true for Up and Down even when there are no rows to move through.
bool DataGrid::navigateKey(int key)
{
    if (key != Qt::Key_Up && key != Qt::Key_Down)
        return false;
    moveCurrentRow(key == Qt::Key_Up ? -1 : 1);
    return true;
}

// Returns -1 without a table or for an out-of-range column. The whole column-to-field list is
// rebuilt on the first call after it was marked stale, and it stays valid until setColumns,
// setTable or a table reset marks it again. A negative entry means the table has no such field.
int DataGrid::fieldOf(int col) const
{
    if (!m_table || col < 0 || col >= columnCount())
        return -1;
    if (m_fieldsDirty) {
        m_fieldOf.clear();
        for (const GridColumn &c : m_columns)
            m_fieldOf.append(m_table->fieldIndex(c.field));
        m_fieldsDirty = false;
    }
    return m_fieldOf.at(col);
}

bool DataGrid::isNumeric(int col) const
{
    const int f = fieldOf(col);
    return f >= 0 && m_table->isNumeric(f);
}

QVariant DataGrid::cellValue(int row, int col) const
{
    const int f = fieldOf(col);
    return f < 0 ? QVariant() : m_table->value(row, f);
}

QString DataGrid::cellText(int row, int col) const
{
    const int f = fieldOf(col);
    if (f < 0)
        return QString();
    // Columns with no matching field show empty text. Other cells are formatted by DisplayFormat
    // with the column's own format.
    return DisplayFormat::Cell(m_table->value(row, f), m_table->isNumeric(f), m_columns[col].format);
}

// An explicit horizontal alignment is kept and centred vertically. Without one, number fields are
// right-aligned and others left-aligned.
Qt::Alignment DataGrid::cellAlignment(int col) const
{
    const Qt::Alignment a = m_columns[col].alignment;
    if (a & Qt::AlignHorizontal_Mask)
        return a | Qt::AlignVCenter;
    return (isNumeric(col) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

bool DataGrid::hasFooter() const
{
    for (const GridColumn &c : m_columns)
        if (c.footer != GridColumn::NoFooter)
            return true;
    return false;
}

// On the first call after invalidateFooter, every column's value is computed at once. Sums need an
// open table and a matching field. Counts are stored as double so they are formatted like numbers.
// Text footers hold their fixed text. Out-of-range columns give null.
QVariant DataGrid::footerValue(int col) const
{
    if (m_footerDirty) {
        m_footerCache.clear();
        for (int c = 0; c < columnCount(); ++c) {
            const GridColumn &gc = m_columns[c];
            const int f = fieldOf(c);
            const bool open = m_table && m_table->isOpen();
            switch (gc.footer) {
            case GridColumn::Sum:
                m_footerCache.append(open && f >= 0 ? QVariant(m_table->sum(f)) : QVariant());
                break;
            case GridColumn::Count:
                m_footerCache.append(open ? QVariant(double(m_table->rows())) : QVariant());
                break;
            case GridColumn::Text:
                m_footerCache.append(gc.footerText);
                break;
            case GridColumn::NoFooter:
                m_footerCache.append(QVariant());
                break;
            }
        }
        m_footerDirty = false;
    }
    return col >= 0 && col < m_footerCache.size() ? m_footerCache.at(col) : QVariant();
}

// A count gets no format. Other footers use their own footer format and fall back to the column's
// format.
QString DataGrid::footerFormat(int col) const
{
    const GridColumn &gc = m_columns[col];
    if (gc.footer == GridColumn::Count)
        return QString();
    return gc.footerFormat.isEmpty() ? gc.format : gc.footerFormat;
}

// A string value is a fixed text footer and is shown as it is. Sums, counts and nulls are
// formatted as numbers.
QString DataGrid::footerText(int col) const
{
    const QVariant v = footerValue(col);
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    return DisplayFormat::Cell(v, true, footerFormat(col));
}

// Footers without a horizontal alignment are right-aligned.
Qt::Alignment DataGrid::footerAlignment(int col) const
{
    const Qt::Alignment a = m_columns[col].footerAlignment;
    return (a & Qt::AlignHorizontal_Mask) ? a : Qt::Alignment(Qt::AlignRight);
}

bool DataGrid::hasBands() const
{
    return m_header->hasBands();
}

QColor DataGrid::rowColor(int row) const
{
    return m_rowColor && m_table ? m_rowColor(*m_table, row) : QColor();
}

// Clicks do nothing unless sorting is on and a table is set. A second click on a column sorted
// ascending sorts it descending. Any other click, including one on a descending column, sorts
// ascending.
void DataGrid::headerClicked(int section)
{
    if (!m_sortable || !m_table || section < 0 || section >= columnCount())
        return;
    m_sortOrder =
        (section == m_sortColumn && m_sortOrder == Qt::AscendingOrder) ? Qt::DescendingOrder : Qt::AscendingOrder;
    m_sortColumn = section;
    horizontalHeader()->setSortIndicatorShown(true);
    horizontalHeader()->setSortIndicator(section, m_sortOrder);
    m_model->sort(section, m_sortOrder);
}

// The selection model is blocked while row 0 is made current, so listeners get one
// currentRowChanged with the final row after the reload. That row is -1 when the list is empty.
void DataGrid::rowsReloaded()
{
    invalidateFooter();
    fitNumberColumns();
    // A list that is (re)loaded starts on its first row, as a data set does when opened.
    QSignalBlocker block(selectionModel());
    if (m_model->rowCount() > 0)
        setCurrentRow(0);
    block.unblock();
    viewport()->update();
    emit currentRowChanged(currentRow());
}

void DataGrid::invalidateFooter()
{
    m_footerDirty = true;
    m_footer->update();
}

// Only the changed rows are measured, so a single edit does not rescan the whole list.
void DataGrid::cellsChanged(const QModelIndex &from, const QModelIndex &to)
{
    invalidateFooter();
    if (from.isValid() && to.isValid())
        fitNumberColumns(from.row(), to.row());
}

int DataGrid::cellTextWidth(const QString &text) const
{
    // The item's text margins on both sides and the grid line.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    return fontMetrics().horizontalAdvance(text) + 2 * margin + 2;
}

// A lastRow that is negative or too large means the last row. On a paged table, at most one page
// from firstRow is read. Widths only grow, unless shrinking is on and every row was measured. A
// paged table whose measured range stops early is therefore never narrowed.
void DataGrid::fitNumberColumns(int firstRow, int lastRow)
{
    if (!m_table || !m_table->isOpen())
        return;
    const int rows = m_model->rowCount();
    if (lastRow < 0 || lastRow >= rows)
        lastRow = rows - 1;
    // A paged list is measured on the rows of one page, not read through for it.
    if (m_table->isPaged())
        lastRow = qMin(lastRow, qMax(0, firstRow) + RecordTable::PageRows - 1);
    for (int c = 0; c < columnCount(); ++c) {
        if (!isNumeric(c))
            continue;
        // Formatting every number of a long list would be slow: a cheap guess at each length
        // finds the row with the longest text, and only that one is formatted and measured.
        const int f = fieldOf(c);
        const QString &fmt = m_columns[c].format;
        const int decimals = fmt.isEmpty() ? -1 : DisplayFormat::MaxDecimals(fmt);
        const int fewest = fmt.isEmpty() ? 0 : DisplayFormat::MinDecimals(fmt);
        int widest = -1;
        int widestLength = -1;
        // The guess is cheap, so every row in range is guessed; null values are skipped.
        for (int r = qMax(0, firstRow); r <= lastRow; ++r) {
            const QVariant v = m_table->value(r, f);
            if (v.isNull())
                continue;
            const int length = GuessNumberLength(v.toDouble(), fewest, decimals);
            if (length > widestLength) {
                widestLength = length;
                widest = r;
            }
        }
        // When all values are null, widest stays -1 and the cell text needs no width.
        int need = widest < 0 ? 0 : cellTextWidth(cellText(widest, c));
        // Sum and count footers also have to fit their formatted total.
        if (m_columns[c].footer == GridColumn::Sum || m_columns[c].footer == GridColumn::Count)
            need = qMax(need, m_footer->textWidth(footerText(c)));
        if (columnWidth(c) < need)
            setColumnWidth(c, need);
        else if (m_numbersShrink && firstRow <= 0 && lastRow == rows - 1)
            setColumnWidth(c, qMax(need, m_columns[c].width));
    }
}

// The base call sets the header margins first. The bottom margin is then set to the footer height,
// or 0 without a footer, and it is set only when it differs.
void DataGrid::updateGeometries()
{
    const bool footer = hasFooter();
    const int fh = footer ? m_footer->rowHeight() : 0;
    // The table view sets its margins for the headers; the footer takes the bottom one.
    QTableView::updateGeometries();
    const QMargins m = viewportMargins();
    if (m.bottom() != fh)
        setViewportMargins(m.left(), m.top(), m.right(), fh);
    m_footer->setVisible(footer);
    if (footer) {
        const QRect vg = viewport()->geometry();
        // The footer sits directly below the viewport, as wide as it, inside the reserved bottom
        // margin.
        m_footer->setGeometry(vg.left(), vg.bottom() + 1, vg.width(), fh);
    }
}

void DataGrid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    // Only horizontal scrolling moves the footer's columns; vertical scrolling leaves them where
    // they are.
    if (dx != 0)
        m_footer->update();
}
