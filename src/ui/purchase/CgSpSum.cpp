/*
 * Lays out the purchase summary page: an operations box with a date range and a vendor picker, and
 * a summing grid bound to the RecordTable m_query. The query button checks the range order, then
 * loads the rows of PurchaseSummary::SummarySql into m_query inside CoreCall, and the grid shows
 * that same table. The print button fills the printer variables v1 and v2 from
 * PurchaseSummary::PrintLines. It opens the preview only when CoreCall reports success. The vendor
 * box holds the code and name from TfrmSelSeller: the query uses the code and the print lines use
 * the name.
 */
#include "CgSpSum.h"

#include "CoreCall.h"
#include "DataGrid.h"
#include "DateRange.h"
#include "GridPrinter.h"
#include "KeyPreview.h"
#include "PickerEdit.h"
#include "PurchaseSummary.h"
#include "ScreenRegistry.h"
#include "SelSeller.h"
#include "Setup.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmCgSpSum::TfrmCgSpSum(QWidget *parent) : TfrmInBase(parent)
{
    auto *root = new QVBoxLayout(this);
    auto *ops = new QGroupBox(QStringLiteral("操作区"), this);
    auto *ol = new QHBoxLayout(ops);
    m_range = new DateRange(ops, QStringLiteral("起始日期"), QStringLiteral("终止日期"), QString());
    // The page opens on PurchaseSummary's default range for today, so a first query needs no date
    // typed.
    const auto range = PurchaseSummary::DefaultRange(QDate::currentDate());
    m_range->setDates(range.first, range.second);
    ol->addWidget(m_range);
    ol->addSpacing(12);
    ol->addWidget(new QLabel(QStringLiteral("厂 商"), ops));
    m_edtSeller = new PickerEdit(ops);
    m_edtSeller->setObjectName(QStringLiteral("edtSeller"));
    m_edtSeller->setFixedWidth(200);
    ol->addWidget(m_edtSeller);
    auto *btnQuery = new QPushButton(QStringLiteral("汇总"), ops);
    btnQuery->setObjectName(QStringLiteral("btnQuery"));
    auto *btnPrint = new QPushButton(QStringLiteral("打印"), ops);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    ol->addSpacing(12);
    ol->addWidget(btnQuery);
    ol->addWidget(btnPrint);
    ol->addStretch();
    root->addWidget(ops);

    auto *result = new QGroupBox(QStringLiteral("汇总结果"), this);
    m_grid = new DataGrid(result);
    m_grid->setObjectName(QStringLiteral("grid"));
    // The grid columns below look these fields up by name, so renaming a field means renaming its
    // column too.
    m_query.setFields({{QStringLiteral("spno"), FieldType::Text},
                       {QStringLiteral("spname"), FieldType::Text},
                       {QStringLiteral("spmodal"), FieldType::Text},
                       {QStringLiteral("spdw"), FieldType::Text},
                       {QStringLiteral("sl"), FieldType::Float},
                       {QStringLiteral("je"), FieldType::Float}});
    m_grid->setColumns(
        {GridColumn(QStringLiteral("spno"), QStringLiteral("商品编码"), 120),
         GridColumn(QStringLiteral("spname"), QStringLiteral("商品名称"), 160),
         GridColumn(QStringLiteral("spmodal"), QStringLiteral("商品型号"), 160),
         GridColumn(QStringLiteral("spdw"), QStringLiteral("商品单位"), 100).textFooter(QStringLiteral("合计：")),
         GridColumn(QStringLiteral("sl"), QStringLiteral("数量"), 120).sumFooter(),
         GridColumn(QStringLiteral("je"), QStringLiteral("金额"), 120, QStringLiteral("0.00")).sumFooter()});
    m_grid->setTable(&m_query);
    m_grid->setSortable(true);
    InstallListMenu(m_grid, QString());
    (new QVBoxLayout(result))->addWidget(m_grid);
    root->addWidget(result, 1);

    m_prt = new GridPrinter(m_grid, this);
    m_prt->setTitle(QStringLiteral("商品进货汇总表"));
    m_prt->setMargins(1);
    // Both lines take their text from the variables v1 and v2, which preparePrint sets just before
    // each preview; only the first line gets the extra argument 11.
    m_prt->addLine(QStringLiteral("  %[v1]"), 11);
    m_prt->addLine(QStringLiteral("  %[v2]"));

    // The box changes only on a confirmed pick; a cancelled picker leaves the previous vendor in
    // place.
    connect(m_edtSeller, &PickerEdit::pickRequested, this, [this] {
        QString code, name;
        if (TfrmSelSeller::Pick(this, QString(), &code, &name))
            m_edtSeller->setPicked(code, name);
    });
    connect(btnQuery, &QPushButton::clicked, this, &TfrmCgSpSum::btnQueryClick);
    connect(btnPrint, &QPushButton::clicked, this, &TfrmCgSpSum::btnPrintClick);
    keyPreview()->setEnterMovesOn(true);
}

void TfrmCgSpSum::btnQueryClick()
{
    // Nothing is queried when the range fails checkOrder.
    if (!m_range->checkOrder())
        return;
    CoreCall(this, [&] {
        // The vendor code is read at click time, so a vendor picked after a query applies only
        // from the next click.
        QSqlQuery q = PurchaseSummary::SummarySql(m_range->startDate(), m_range->endDate(), m_edtSeller->code()).open();
        m_query.load(q);
    });
}

void TfrmCgSpSum::preparePrint()
{
    // QStringList::value returns an empty string past the end, so a result with one line leaves v2
    // blank instead of failing.
    const QStringList lines =
        PurchaseSummary::PrintLines(m_range->startDate(), m_range->endDate(), m_edtSeller->name());
    m_prt->setVariable(QStringLiteral("v1"), lines.value(0));
    m_prt->setVariable(QStringLiteral("v2"), lines.value(1));
}

void TfrmCgSpSum::btnPrintClick()
{
    // The preview opens only when CoreCall returns true, so a failure while filling the variables
    // shows no preview.
    if (CoreCall(this, [&] { preparePrint(); }))
        m_prt->preview(this);
}

JXC_REGISTER_SCREEN(TfrmCgSpSum);
