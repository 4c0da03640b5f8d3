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
    // The width a footer cell needs to show `text` whole.
    int textWidth(const QString &text) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    DataGrid *m_grid;
};
