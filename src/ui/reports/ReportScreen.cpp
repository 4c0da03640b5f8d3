/*
 * Base of the report screens plus two shared helpers. SetReportColumns turns a Report's column
 * list into grid columns and record fields; ShowReportRows loads a result page by page or all at
 * once. A subclass constructor adds its filters in order, then calls finishFilters to append the
 * buttons. The query button builds a ReportFilter from whichever filters exist, runs the
 * subclass's runQuery, shows the rows and the cost notice, then calls afterQuery. A filter never
 * added stays null and leaves its ReportFilter field empty.
 */
#include "ReportScreen.h"

#include "ChangeFollow.h"
#include "CoreCall.h"
#include "CostCalc.h"
#include "DataGrid.h"
#include "DateRange.h"
#include "GridPrinter.h"
#include "KeyPreview.h"
#include "PickerEdit.h"
#include "RetailReports.h"
#include "SelBrand.h"
#include "SelGoods.h"
#include "SelGoodsType.h"
#include "SelMember.h"
#include "Setup.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

void SetReportColumns(DataGrid *grid, RecordTable *table, const Report &columns)
{
    QList<GridColumn> cols;
    for (const ReportColumn &c : columns.columns) {
        // Columns not marked shown get no grid column; a footer kind other than sum, count or text
        // leaves the column without a footer.
        if (!c.shown)
            continue;
        GridColumn g(c.field, c.title, c.width, c.format);
        if (c.footer == ReportColumn::Sum)
            g.sumFooter();
        else if (c.footer == ReportColumn::Count)
            g.countFooter();
        else if (c.footer == ReportColumn::Text)
            g.textFooter(c.footerText);
        if (!c.band.isEmpty())
            g.inBand(c.band);
        cols.append(g);
    }
    table->setFields(columns.recordFields());
    grid->setColumns(cols);
    grid->setTable(table);
}

void ShowReportRows(RecordTable *table, Report r)
{
    // A paged report is read as it is scrolled to; otherwise its rows are moved in, which is why r
    // is taken by value.
    if (r.isPaged())
        table->loadPaged(r.paged);
    else
        table->loadRows(r.fields(), std::move(r.rows));
}

TfrmReportBase::TfrmReportBase(QWidget *parent, const QString &caption, const Report &columns, const QString &listTitle)
    : TfrmInBase(parent), m_report(columns)
{
    setWindowTitle(caption);
    auto *root = new QVBoxLayout(this);
    m_ops = new QGroupBox(QStringLiteral("操作区"), this);
    m_opsLayout = new QGridLayout(m_ops);
    root->addWidget(m_ops);

    m_result = new QGroupBox(listTitle, this);
    m_grid = new DataGrid(m_result);
    m_grid->setObjectName(QStringLiteral("grid"));
    // The columns-only Report fixes the grid's columns once; later queries only replace the rows.
    SetReportColumns(m_grid, &m_rows, columns);
    m_grid->setSortable(true);
    // columns.section keys both the list menu and the saved column settings.
    InstallListMenu(m_grid, columns.section);
    LoadColumnSettings(columns.section, m_grid);
    m_costNotice = new QLabel(m_result);
    m_costNotice->setObjectName(QStringLiteral("lblCostNotice"));
    m_costNotice->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold;"));
    // Hidden until a query on a screen that watches costs yields a notice.
    m_costNotice->hide();
    auto *resultLayout = new QVBoxLayout(m_result);
    resultLayout->addWidget(m_costNotice);
    resultLayout->addWidget(m_grid);
    root->addWidget(m_result, 1);

    m_prt = new GridPrinter(m_grid, this);
    // The printed title comes from the columns-only report, not from later query results.
    m_prt->setTitle(columns.title);
    m_prt->setMargins(1);
    keyPreview()->setEnterMovesOn(true);
}

void TfrmReportBase::addChartPage(QWidget *page)
{
    auto *tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("pages"));
    // Puts the tabs where the result box stood in the root layout and moves the box into the first
    // tab.
    layout()->replaceWidget(m_result, tabs);
    tabs->addTab(m_result, QStringLiteral("列表"));
    tabs->addTab(page, QStringLiteral("图表"));
}

void TfrmReportBase::addField(const QString &label, QWidget *w)
{
    // Eight grid columns per row, a label and a field per pair: m_opsCol 4 puts the label in
    // column 4 and the field in column 5 of row 0, and m_opsCol 8 starts row 1.
    const int row = m_opsCol / 8;
    const int col = m_opsCol % 8;
    // With an empty label its column stays blank, but two columns are still used.
    if (!label.isEmpty())
        m_opsLayout->addWidget(new QLabel(label, m_ops), row, col);
    m_opsLayout->addWidget(w, row, col + 1);
    m_opsCol += 2;
}

DateRange *TfrmReportBase::addRange(bool monthToDate)
{
    // To be called before any other filter: the range takes columns 0-3 of row 0 and sets m_opsCol
    // to 4.
    m_range = new DateRange(m_ops, QStringLiteral("开始日期"), QStringLiteral("终止日期"), QString());
    if (monthToDate)
        m_range->setMonthToDate();
    else
        m_range->setToday();
    m_opsLayout->addWidget(m_range, 0, 0, 1, 4, Qt::AlignLeft);
    m_opsCol = 4;
    // Adds a printed line with the v1 variable, which preparePrint sets to the range's date line.
    m_prt->addLine(QStringLiteral("  %[v1]"), 11);
    return m_range;
}

PickerEdit *TfrmReportBase::addPicker(Picker kind, const QString &label)
{
    auto *e = new PickerEdit(m_ops);
    e->setFixedWidth(150);
    // Indexed by kind, so this order must follow the Picker enum.
    static const char *const names[] = {"edtType", "edtBrand", "edtSp", "edtMember"};
    e->setObjectName(QLatin1String(names[kind]));
    addField(label, e);
    switch (kind) {
    case Category:
        m_type = e;
        connect(e, &PickerEdit::pickRequested, this, [this, e] {
            QString code, name;
            // The field changes only when the picking dialog is accepted.
            if (TfrmSelGoodsType::Pick(this, true, &code, &name))
                e->setPicked(code, name);
        });
        break;
    case Brand:
        m_brand = e;
        connect(e, &PickerEdit::pickRequested, this, [this, e] {
            QString code, name;
            if (TfrmSelBrand::Pick(this, &code, &name))
                e->setPicked(code, name);
        });
        break;
    case Goods:
        m_goods = e;
        connect(e, &PickerEdit::pickRequested, this, [this, e] {
            // When CoreMake gives no dialog, nothing is picked.
            const auto d = CoreMake<TfrmSelGoods>(this, this);
            if (d && d->exec() == QDialog::Accepted)
                e->setPicked(d->spno(), d->spname());
        });
        break;
    case Member:
        m_member = e;
        connect(e, &PickerEdit::pickRequested, this, [this, e] {
            const auto d = CoreMake<TfrmSelMember>(this, this);
            if (d && d->exec() == QDialog::Accepted)
                e->setPicked(d->membercode(), d->membername());
        });
        break;
    }
    return e;
}

QLineEdit *TfrmReportBase::addText(const char *name, const QString &label)
{
    auto *e = new QLineEdit(m_ops);
    e->setObjectName(QLatin1String(name));
    e->setFixedWidth(120);
    // Only the name edtDjno fills the number filter; any other name becomes the operator filter.
    if (qstrcmp(name, "edtDjno") == 0)
        m_djno = e;
    else
        m_oper = e;
    addField(label, e);
    return e;
}

QComboBox *TfrmReportBase::addPayMethods()
{
    m_payMethod = new QComboBox(m_ops);
    m_payMethod->setObjectName(QStringLiteral("cboType"));
    // The first item, 全部, carries an empty code, which filter() passes on as skno.
    m_payMethod->addItem(QStringLiteral("全部"), QString());
    CoreCall(this, [this] {
        // Each pay method pair shows its second part and stores its first as the item's data.
        for (const auto &m : RetailReports::PayMethods())
            m_payMethod->addItem(m.second, m.first);
    });
    m_payMethod->setCurrentIndex(0);
    addField(QStringLiteral("收款方式"), m_payMethod);
    return m_payMethod;
}

void TfrmReportBase::finishFilters()
{
    auto *btnQuery = new QPushButton(QStringLiteral("查询"), m_ops);
    btnQuery->setObjectName(QStringLiteral("btnQuery"));
    auto *btnPrint = new QPushButton(QStringLiteral("打印"), m_ops);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnQuery);
    buttons->addWidget(btnPrint);
    buttons->addStretch();
    // The buttons start at the next free slot and fill the rest of its row: m_opsCol 10 puts them
    // on row 1, columns 2-7.
    const int row = m_opsCol / 8;
    m_opsLayout->addLayout(buttons, row, m_opsCol % 8, 1, 8 - m_opsCol % 8);
    // Column 8, past all fields, takes the spare width so the filters stay packed to the left.
    m_opsLayout->setColumnStretch(8, 1);
    connect(btnQuery, &QPushButton::clicked, this, &TfrmReportBase::btnQueryClick);
    connect(btnPrint, &QPushButton::clicked, this, &TfrmReportBase::btnPrintClick);
}

ReportFilter TfrmReportBase::filter() const
{
    ReportFilter f;
    if (m_range) {
        f.sdt = m_range->startDate();
        f.edt = m_range->endDate();
    }
    f.typeno = m_type ? m_type->code() : QString();
    f.brandno = m_brand ? m_brand->code() : QString();
    f.spno = m_goods ? m_goods->code() : QString();
    f.membercode = m_member ? m_member->code() : QString();
    f.skno = m_payMethod ? m_payMethod->currentData().toString() : QString();
    // Numbers and operator names are matched exactly as typed.
    f.djno = m_djno ? m_djno->text() : QString();
    f.oper = m_oper ? m_oper->text() : QString();
    f.paged = true; // a long list is read as it is scrolled to
    return f;
}

void TfrmReportBase::btnQueryClick()
{
    // Screens without a range have no order to check.
    if (m_range && !m_range->checkOrder())
        return;
    CoreCall(this, [this] {
        const ReportFilter f = filter();
        ShowReportRows(&m_rows, runQuery(f));
        // The uncosted notice is asked for only on screens that called watchCosts, for the range's
        // end date.
        const QString notice = m_watchCosts ? CbFun::UncostedNotice(f.edt) : QString();
        m_costNotice->setText(notice);
        m_costNotice->setVisible(!notice.isEmpty());
        // afterQuery runs last, after the rows and the notice, inside the same CoreCall.
        afterQuery();
    });
}

void TfrmReportBase::followChanges(const QStringList &tables)
{
    FollowChanges(this, tables, [this] {
        // Changes re-run the query only once a first query has opened the table, so a screen never
        // queried stays empty.
        if (m_rows.isOpen())
            btnQueryClick();
    });
}

void TfrmReportBase::preparePrint()
{
    // Screens without a range leave v1 as it was.
    if (m_range)
        m_prt->setVariable(QStringLiteral("v1"), ReportText::DateLine(m_range->startDate(), m_range->endDate()));
}

void TfrmReportBase::btnPrintClick()
{
    preparePrint();
    m_prt->preview(this);
}
