/*
 * A dialog for monthly cost calculation. It lists the cost periods from CbFun::OpenCostPeriods in
 * a grid backed by m_kjq, with the cost method named above the list. btnCalcClick asks CbFun for
 * the next period and confirms with the user. It then runs the calculation with a progress
 * callback that drives m_bar and records every value in m_seen, refreshes the list and selects the
 * month just done. btnDelClick selects the last row, confirms, deletes the latest period and
 * refreshes. refresh runs at construction and after each action, so the grid always reflects the
 * store.
 */
#include "CbCalc.h"

#include "BusyProgress.h"
#include "CoreCall.h"
#include "CostCalc.h"
#include "DataGrid.h"
#include "Messages.h"
#include "ScreenRegistry.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TfrmCbCalc::TfrmCbCalc(QWidget *parent) : TfrmModalBase(parent)
{
    setWindowTitle(QStringLiteral("成本计算"));
    setObjectName(QStringLiteral("frmCbCalc"));
    auto *root = new QVBoxLayout(this);
    m_method = new QLabel(this);
    m_method->setObjectName(QStringLiteral("lblMethod"));
    root->addWidget(m_method);
    auto *list = new QGroupBox(QStringLiteral("记录列表"), this);
    m_grid = new DataGrid(list);
    m_grid->setObjectName(QStringLiteral("grid"));
    // The fields are declared before any load, so the table already has its five columns when the
    // grid is bound, even before any rows exist.
    m_kjq.setFields({{QStringLiteral("xyear"), FieldType::Integer},
                     {QStringLiteral("xmonth"), FieldType::Integer},
                     {QStringLiteral("sdate"), FieldType::Text},
                     {QStringLiteral("edate"), FieldType::Text},
                     {QStringLiteral("cbflag"), FieldType::Text}});
    m_grid->setColumns({GridColumn(QStringLiteral("xyear"), QStringLiteral("年"), 60),
                        GridColumn(QStringLiteral("xmonth"), QStringLiteral("月"), 60),
                        GridColumn(QStringLiteral("sdate"), QStringLiteral("起始日期"), 100),
                        GridColumn(QStringLiteral("edate"), QStringLiteral("终止日期"), 100),
                        GridColumn(QStringLiteral("cbflag"), QStringLiteral("状态"), 80)});
    m_grid->setTable(&m_kjq);
    m_grid->setMinimumSize(430, 220); // the five columns side by side
    (new QVBoxLayout(list))->addWidget(m_grid);
    root->addWidget(list, 1);

    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("ProgressBar1"));
    m_bar->setValue(0);
    root->addWidget(m_bar);

    auto *buttons = new QHBoxLayout;
    auto button = [&](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    // The stretch comes before the buttons, so they sit at the right edge.
    buttons->addStretch();
    QPushButton *btnCalc = button("btnCalc", QStringLiteral("计算"));
    QPushButton *btnDel = button("btnDel", QStringLiteral("删除"));
    QPushButton *btnExit = button("btnExit", QStringLiteral("退出"));
    root->addLayout(buttons);
    connect(btnCalc, &QPushButton::clicked, this, &TfrmCbCalc::btnCalcClick);
    connect(btnDel, &QPushButton::clicked, this, &TfrmCbCalc::btnDelClick);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    refresh();
}

void TfrmCbCalc::refresh()
{
    CoreCall(this, [this] {
        QSqlQuery q = CbFun::OpenCostPeriods();
        m_kjq.load(q);
        const QString method = CbFun::CostMethodName();
        // An empty method name leaves the label explaining that a run will only record the month.
        m_method->setText(method.isEmpty()
                              ? QStringLiteral("未设置成本计算方法(参数 CBTYPE)：计算时不计算成本，只记录月份")
                              : QStringLiteral("成本计算方法：") + method);
    });
}

void TfrmCbCalc::btnCalcClick()
{
    // An empty optional means the lookup failed; both that and a "no" to the question leave
    // everything unchanged.
    std::optional<CbFun::CostPeriod> p = CoreValue<CbFun::CostPeriod>(this, [] { return CbFun::NextCostPeriod(); });
    if (!p || !Msg::Ask(CbFun::CostQuestion(*p), this))
        return;
    // Cleared first, so m_seen holds only the values of this run.
    m_seen.clear();
    CbFun::CostRunResult r;
    // The bar and the wait cursor live inside the action: gone before any message is shown.
    const bool ran = CoreCall(
        this,
        [&] {
            BusyProgress busy(m_bar, 1000);
            // Each callback resets the maximum to the reported total before setting the value, so
            // a total of 12 with done at 3 shows the bar at 3 of 12.
            r = CbFun::RunCostCalculation(p->sdt, p->edt, [&](int done, int total) {
                busy.setMaximum(total);
                busy.setValue(done);
                m_seen.append(done);
            });
        },
        QStringLiteral("计算成本失败"));
    // A successful run fills the bar; a thrown failure or a refused calculation sets it back to 0.
    m_bar->setValue(ran && r.ok ? m_bar->maximum() : 0);
    // The transaction has ended: now the message.
    refresh();
    if (!ran)
        return;
    // The month just calculated is the current row, scrolled into view.
    for (int row = m_kjq.rows() - 1; r.ok && row >= 0; --row)
        if (m_kjq.value(row, QStringLiteral("xyear")).toInt() == p->sdt.year() &&
            m_kjq.value(row, QStringLiteral("xmonth")).toInt() == p->sdt.month()) {
            m_grid->setCurrentRow(row);
            break;
        }
    if (r.ok)
        Msg::Info(QStringLiteral("成本计算成功！"), this);
    else
        Msg::Refuse(r.message, this);
}

void TfrmCbCalc::btnDelClick()
{
    // An empty list has no record to delete, so no question is asked.
    if (m_kjq.rows() == 0)
        return;
    // Only the last row is shown as the one to go; DeleteLastCostPeriod takes no row, so whichever
    // row the user had selected does not matter.
    m_grid->setCurrentRow(m_kjq.rows() - 1);
    if (!Msg::Ask(QStringLiteral("确认要删除最近一次计算吗？"), this))
        return;
    CoreCall(this, [] { CbFun::DeleteLastCostPeriod(); });
    refresh();
}

JXC_REGISTER_SCREEN(TfrmCbCalc);
