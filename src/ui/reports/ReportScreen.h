#pragma once
// The base of the report pages: a frame "操作区" with the filters the page adds (date range,
// category, brand, goods, member pickers, text boxes, the payment-method list) and the
// buttons "查询" and "打印"; below, a frame with the read-only result grid (footer, column
// settings and export in its menu, settings under the report's section); the grid printer
// with the report's title and the date line. The page says which report its filters ask for.

#include "InBase.h"
#include "RecordTable.h"
#include "Report.h"

class DataGrid;
class DateRange;
class GridPrinter;
class PickerEdit;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TfrmReportBase : public TfrmInBase {
    Q_OBJECT
public:
    DataGrid *grid() const { return m_grid; }
    GridPrinter *printer() const { return m_prt; }
    RecordTable &rows() { return m_rows; }
    const Report &report() const { return m_report; }
    DateRange *range() const { return m_range; }
    // "2026-11 起的月份尚未计算成本" over the list of a report that reads costs; hidden otherwise.
    QLabel *costNotice() const { return m_costNotice; }

    void btnQueryClick(); // 查询
    void btnPrintClick(); // 打印: the date line, then the preview
    void preparePrint();  // the date line only

protected:
    enum Picker { Category, Brand, Goods, Member };
    // `columns`: the report's columns (a report asked with columnsOnly); `listTitle`: the
    // frame over the grid.
    TfrmReportBase(QWidget *parent, const QString &caption, const Report &columns, const QString &listTitle);

    // Filters, in focus order; then finishFilters() adds the buttons.
    DateRange *addRange(bool monthToDate);
    PickerEdit *addPicker(Picker kind, const QString &label);
    QLineEdit *addText(const char *name, const QString &label);
    QComboBox *addPayMethods();
    void finishFilters();
    QGroupBox *resultFrame() const { return m_result; }
    // Puts the list on a page "列表" and `page` on a page "图表" beside it.
    void addChartPage(QWidget *page);
    QGroupBox *opsFrame() const { return m_ops; }

    // The filters as the page holds them (dates, hidden codes, typed texts).
    ReportFilter filter() const;
    // The page's report over the filter; runs in CoreCall.
    virtual Report runQuery(const ReportFilter &f) = 0;
    // After the rows are shown.
    virtual void afterQuery() {}
    // The report reads costs: months not yet calculated in its range are named over the list.
    void watchCosts() { m_watchCosts = true; }
    // A change saved to these tables elsewhere runs the shown query again when the page is
    // next in sight.
    void followChanges(const QStringList &tables);

private:
    void addField(const QString &label, QWidget *w);

    QGroupBox *m_ops;
    QGroupBox *m_result;
    QGridLayout *m_opsLayout;
    int m_opsCol = 0;
    DateRange *m_range = nullptr;
    PickerEdit *m_type = nullptr, *m_brand = nullptr, *m_goods = nullptr, *m_member = nullptr;
    QLineEdit *m_djno = nullptr, *m_oper = nullptr;
    QComboBox *m_payMethod = nullptr;
    QLabel *m_costNotice;
    bool m_watchCosts = false;
    Report m_report;
    RecordTable m_rows;
    DataGrid *m_grid;
    GridPrinter *m_prt;
};

// Shows a report's columns in a grid and its rows in the table behind it.
void SetReportColumns(DataGrid *grid, RecordTable *table, const Report &columns);
void ShowReportRows(RecordTable *table, Report r);
