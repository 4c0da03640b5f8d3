#pragma once
// The columns of a DataGrid over the fields of its RecordTable: one column per column
// definition, rows one to one with the table's rows. Private to DataGrid.

#include <QAbstractTableModel>
#include <QPersistentModelIndex>
#include <QPointer>

#include "RecordTable.h"

class DataGrid;

class DataGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DataGridModel(DataGrid *grid);
    void setTable(RecordTable *table);
    void columnsChanged();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    void sourceLayoutAboutToChange();
    void sourceLayoutChanged();

    DataGrid *m_grid;
    QPointer<RecordTable> m_table; // owned by the screen; it may go before the grid
    QList<QPersistentModelIndex> m_layoutProxy;
    QList<QPersistentModelIndex> m_layoutSource;
};
