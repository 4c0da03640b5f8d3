#pragma once
// Prints a DataGrid: the whole list fitted to the page width (landscape when it is wider
// than a portrait page), margins in millimetres, a centred page header on every page, text
// lines above the list on the first page with the variables "%[v1]", "%[v2]" filled in by
// the screen, column titles (both levels) on every page, the footer after the last row and
// "第 n 页，共 m 页" under every page. Preview with QPrintPreviewDialog, or straight to PDF.
//
//   prt = new GridPrinter(grid, this); prt->setTitle("商品进货汇总表"); prt->setMargins(1);
//   prt->addLine("  %[v1]", 11); prt->setVariable("v1", "日期：..."); prt->preview(this);

#include <QMap>
#include <QObject>
#include <QStringList>

class DataGrid;
class QPrinter;
class QWidget;

class GridPrinter : public QObject {
    Q_OBJECT
public:
    explicit GridPrinter(DataGrid *grid, QObject *parent = nullptr);

    void setTitle(const QString &title) { m_title = title; }
    QString title() const { return m_title; }
    void setMargins(double mm) { setMargins(mm, mm, mm, mm); }
    void setMargins(double left, double top, double right, double bottom);
    // A line of text above the list; may hold variables such as "%[v1]".
    void addLine(const QString &text, double pointSize = 10);
    void clearLines() { m_lines.clear(); }
    // setVariable("v1", text) fills "%[v1]".
    void setVariable(const QString &name, const QString &value);
    QString substitute(const QString &text) const;

    // Page size, margins and orientation for this list (landscape when it is wide).
    void preparePrinter(QPrinter *printer) const;
    // Paints every page; false when the printer cannot be opened or 取消 was pressed (a long
    // list shows its progress with 取消; the print job is then aborted).
    bool print(QPrinter *printer);
    bool wasCancelled() const { return m_cancelled; } // of the last print
    int pageCount() const { return m_pages; }         // of the last print
    // Cancelled: no file is left, and the error says "已取消".
    bool printToPdf(const QString &fileName, QString *error = nullptr);
    // Cancelled while the pages are made: the preview closes.
    void preview(QWidget *parent = nullptr);

private:
    struct Line {
        QString text;
        double pointSize;
    };
    DataGrid *m_grid;
    QString m_title;
    double m_margins[4] = {10, 10, 10, 10};
    QList<Line> m_lines;
    QMap<QString, QString> m_vars;
    int m_pages = 0;
    bool m_cancelled = false;
};
