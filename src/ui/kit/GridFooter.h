#pragma once
// The footer row of a DataGrid: drawn under the rows in the grid's bottom margin, cell by
// cell under the columns, and scrolled sideways with them. Private to DataGrid.

#include <QWidget>

class DataGrid;

class GridFooter : public QWidget {
    Q_OBJECT
public:
    explicit GridFooter(DataGrid *grid);
    int rowHeight() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    DataGrid *m_grid;
};
