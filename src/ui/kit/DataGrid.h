#pragma once
// The list grid of every screen: a table view over a RecordTable with column definitions
// (title, width, format, alignment), whole-row selection, a footer row that stays under the
// rows (sums, counts, fixed texts), per-row colours, sorting by a click on a title and
// two-level titles. Read-only unless told otherwise.
//
//   grid->setColumns({GridColumn("djno", "单据编号").textFooter("条数："), GridColumn("hjje", "合计金额", 80,
//   "0.00").sumFooter()}); grid->setTable(&qryM);  // rows of qryM show at once; grid->currentRow() is a row of qryM

#include "GridColumn.h"
#include "RecordTable.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QTableView>
#include <functional>

class DataGridModel;
class GridFooter;
class BandHeader;

class DataGrid : public QTableView {
    Q_OBJECT
public:
    // Text colour of a row (an invalid colour: the normal one).
    using RowColorFunc = std::function<QColor(const RecordTable &table, int row)>;

    explicit DataGrid(QWidget *parent = nullptr);
    ~DataGrid() override;

    void setColumns(const QList<GridColumn> &columns);
    int columnCount() const { return int(m_columns.size()); }
    const GridColumn &column(int col) const { return m_columns.at(col); }
    int columnOf(const QString &field) const; // -1 when no column shows that field

    void setTable(RecordTable *table);
    RecordTable *table() const { return m_table; }

    void setColumnVisible(int col, bool visible);
    bool isColumnVisible(int col) const { return !isColumnHidden(col); }

    void setSortable(bool on) { m_sortable = on; }
    void setRowColor(RowColorFunc f);
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }
    void setDefaultRowHeight(int px); // every row (the till: 25)
    // Number columns widen to their widest value; with this on, a reload also narrows them back
    // to their own width (the till, whose next sale should not inherit the last one's widths).
    void setNumberColumnsShrink(bool on) { m_numbersShrink = on; }

    // The current row is a row of the table; -1 when there is none.
    int currentRow() const;
    void setCurrentRow(int row);
    // Ends an open cell edit: what is being typed reaches its row (commit) or is dropped. Every
    // store, close or move that must see the typed value calls this first. False when no cell
    // editor was open.
    bool closeCellEditor(bool commit = true);

    // Moves the current row by delta (clamped); false when there are no rows.
    bool moveCurrentRow(int delta);
    // Up and Down move the current row; other keys are left alone (returns false). For
    // screens whose focus stays in another box (a picker's search box).
    bool navigateKey(int key);

    // What a cell and a footer show, for printing and export as well.
    bool isNumeric(int col) const;
    QVariant cellValue(int row, int col) const;
    QString cellText(int row, int col) const;
    Qt::Alignment cellAlignment(int col) const;
    bool hasFooter() const;
    QVariant footerValue(int col) const; // number for sums and counts, text, or null
    QString footerText(int col) const;
    Qt::Alignment footerAlignment(int col) const;
    QString footerFormat(int col) const;
    bool hasBands() const;

signals:
    void currentRowChanged(int row); // also after the rows are reloaded
    void rowDoubleClicked(int row);

protected:
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;

private:
    friend class DataGridModel;
    friend class GridFooter;
    void headerClicked(int section);
    void rowsReloaded();
    void invalidateFooter();
    void cellsChanged(const QModelIndex &from, const QModelIndex &to);
    // Number columns (and footers) widen to the widest text they show; rows -1: every row.
    void fitNumberColumns(int firstRow = 0, int lastRow = -1);
    int cellTextWidth(const QString &text) const;
    int fieldOf(int col) const;
    QColor rowColor(int row) const;

    QList<GridColumn> m_columns;
    QPointer<RecordTable> m_table; // the screen owns it; it may go before the grid
    DataGridModel *m_model = nullptr;
    GridFooter *m_footer = nullptr;
    BandHeader *m_header = nullptr;
    RowColorFunc m_rowColor;
    bool m_sortable = false;
    bool m_numbersShrink = false;
    bool m_readOnly = true;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    mutable QList<int> m_fieldOf; // field of every column, worked out when first asked
    mutable bool m_fieldsDirty = true;
    mutable QList<QVariant> m_footerCache;
    mutable bool m_footerDirty = true;
};
