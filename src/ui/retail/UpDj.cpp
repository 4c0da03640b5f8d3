/*
 * Defines the shared frame of the two document pickers and the held-sales picker, TfrmUpDj. The
 * base constructor makes an empty `top` widget and two grids: gridM bound to m_heads, and gridD
 * bound to m_lines. A subclass fills `top`, then calls loadHeads with a paged source. loadHeads
 * selects the first head, and showLines asks the subclass's linesOf for that pid's lines. Moving
 * the current head reloads the lines, and a double-click or choose stores the pid and accepts.
 * TfrmUpDj lists held sales, deletes the current one and reads the list again.
 */
#include "UpDj.h"

#include "CoreCall.h"
#include "DataGrid.h"
#include "KeyPreview.h"
#include "RecordTable.h"
#include "RetailLists.h"
#include "ScreenRegistry.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

JXC_REGISTER_SCREEN(TfrmUpDj);

TfrmRetailDocList::TfrmRetailDocList(QWidget *parent, const QString &caption, const QString &headTitle)
    : TfrmModalBase(parent), m_heads(new RecordTable(this)), m_lines(new RecordTable(this))
{
    setWindowTitle(caption);
    auto *root = new QVBoxLayout(this);
    top = new QWidget(this);
    root->addWidget(top);

    auto *gm = new QGroupBox(headTitle, this);
    auto *lm = new QVBoxLayout(gm);
    gridM = new DataGrid(gm);
    gridM->setObjectName(QStringLiteral("gridM"));
    gridM->setColumns({GridColumn("djdate", "单据时间", 140), GridColumn("djno", "单据编号", 90),
                       GridColumn("hjje", "合计金额", 80, "0.00").sumFooter("0.00"),
                       GridColumn("skje", "实收金额", 80, "0.00").sumFooter("0.00"),
                       GridColumn("zlje", "找零", 70, "0.00").sumFooter("0.00"), GridColumn("psn_dj", "操作员", 70),
                       GridColumn("membercode", "会员卡号", 90), GridColumn("score", "本单积分", 70),
                       GridColumn("tempno", "离线单号", 130)});
    gridM->setTable(m_heads);
    gridM->setMinimumSize(840, 200);
    lm->addWidget(gridM);
    root->addWidget(gm, 1);

    auto *gd = new QGroupBox(QStringLiteral("商品列表"), this);
    auto *ld = new QVBoxLayout(gd);
    gridD = new DataGrid(gd);
    gridD->setObjectName(QStringLiteral("gridD"));
    // The lines grid never takes the keyboard, so arrows and Enter always act on the document
    // list.
    gridD->setFocusPolicy(Qt::NoFocus);
    gridD->setColumns({GridColumn("spno", "商品编码", 90), GridColumn("spname", "商品名称", 150),
                       GridColumn("spmodal", "商品型号", 80),
                       GridColumn("spdw", "商品单位", 60).textFooter("合计：").footerAligned(Qt::AlignRight),
                       GridColumn("sl", "数量", 60).sumFooter(), GridColumn("price1", "原价", 70, "0.00"),
                       GridColumn("zkd", "折扣", 60, "0.00"), GridColumn("price", "单价", 70, "0.00"),
                       GridColumn("je", "金额", 80, "0.00").sumFooter("0.00"), GridColumn("opertype", "类型", 60)});
    gridD->setTable(m_lines);
    gridD->setMinimumSize(840, 180);
    ld->addWidget(gridD);
    root->addWidget(gd, 1);

    // Each change of current document reloads the lines, which keeps gridD matching gridM's
    // selection.
    connect(gridM, &DataGrid::currentRowChanged, this, [this](int) { showLines(); });
    connect(gridM, &DataGrid::rowDoubleClicked, this, [this](int) { choose(); });
}

// linesOf is pure virtual, so loadHeads must be called only from subclass code that runs after the
// base constructor, as the Query and Reload calls in the subclass constructors do.
void TfrmRetailDocList::loadHeads(const PagedSource &list)
{
    m_heads->loadPaged(list); // a year of sales is read as it is scrolled to
    // An empty list leaves no current row; showLines then finds pid 0 and closes the lines table.
    if (m_heads->rows() > 0)
        gridM->setCurrentRow(0);
    // Called even after an empty load, so the lines of a previously shown document do not stay on
    // screen.
    showLines();
}

void TfrmRetailDocList::toolbar(const QList<QPushButton *> &buttons)
{
    // `top` can hold only one layout, so toolbar may be called once and not together with a
    // hand-built search band.
    auto *bar = new QHBoxLayout(top);
    bar->setContentsMargins(0, 0, 0, 0);
    for (QPushButton *b : buttons) {
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        bar->addWidget(b);
    }
    bar->addStretch();
    // The list must not be empty; its last button becomes both the Esc button and the one that
    // rejects.
    connect(buttons.last(), &QPushButton::clicked, this, &QDialog::reject);
    keyPreview()->setCancelButton(buttons.last());
}

qint64 TfrmRetailDocList::currentPid() const
{
    const int r = gridM->currentRow();
    // The row is range-checked against m_heads, so a stale current row yields 0 instead of reading
    // past the table.
    return r < 0 || r >= m_heads->rows() ? 0 : m_heads->value(r, QStringLiteral("pid")).toLongLong();
}

void TfrmRetailDocList::showLines()
{
    const qint64 pid = currentPid();
    if (pid <= 0) {
        m_lines->close();
        return;
    }
    CoreCall(this, [&] {
        QSqlQuery q = linesOf(pid);
        m_lines->load(q);
    });
}

// m_pid is set only here, just before accept, so a rejected dialog leaves pid() at its previous
// value.
void TfrmRetailDocList::choose()
{
    const qint64 pid = currentPid();
    if (pid <= 0)
        return;
    m_pid = pid;
    accept();
}

TfrmUpDj::TfrmUpDj(QWidget *parent) : TfrmRetailDocList(parent, QStringLiteral("提取单据"), QStringLiteral("单据信息"))
{
    btnGet = new QPushButton(QStringLiteral("提取单据[Enter]"), top);
    btnDel = new QPushButton(QStringLiteral("删除单据[Del]"), top);
    btnClose = new QPushButton(QStringLiteral("关闭[ESC]"), top);
    btnGet->setObjectName(QStringLiteral("btnGet"));
    btnDel->setObjectName(QStringLiteral("btnDel"));
    btnClose->setObjectName(QStringLiteral("btnClose"));
    // btnClose is passed last so that it becomes the Esc and reject button.
    toolbar({btnGet, btnDel, btnClose});
    connect(btnGet, &QPushButton::clicked, this, &TfrmUpDj::choose);
    connect(btnDel, &QPushButton::clicked, this, &TfrmUpDj::DeleteCurrent);
    Reload();
    gridM->setFocus();
}

void TfrmUpDj::Reload()
{
    CoreCall(this, [&] { loadHeads(RetailLists::HeldSales()); });
}

void TfrmUpDj::DeleteCurrent()
{
    const qint64 pid = currentPid();
    if (pid <= 0)
        return;
    // No question is asked before deleting; the list is read again even if the call failed, so it
    // shows what is actually stored.
    CoreCall(this, [&] { RetailLists::DeleteHeld(pid); });
    Reload();
}

QSqlQuery TfrmUpDj::linesOf(qint64 pid)
{
    return RetailLists::HeldLines(pid);
}

// Up and Down move the document list from any focus, since the toolbar buttons have NoFocus and
// gridD never holds the keyboard.
bool TfrmUpDj::FormKeyDown(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        choose();
        return true;
    case Qt::Key_Delete:
        DeleteCurrent();
        return true;
    case Qt::Key_Up:
        gridM->moveCurrentRow(-1);
        return true;
    case Qt::Key_Down:
        gridM->moveCurrentRow(1);
        return true;
    default:
        return false;
    }
}
