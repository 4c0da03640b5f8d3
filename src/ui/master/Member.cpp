/*
 * Member page with three tabs: the paged member list filtered by type and text, then the
 * consumption details and the point adjustments of the current member. A change of current row
 * calls memberChanged, which relabels both detail pages and reloads them without their date
 * filters. Each detail 查询 reloads its page within its DateRange. Adding, modifying, deleting and
 * adjusting points go through TfrmMemberMdy, MemberData and TfrmMemberAdj, and afterwards only the
 * affected row is updated where that is possible. FollowChanges reloads the list in place when
 * member data changes elsewhere.
 */
#include "Member.h"
#include "CoreCall.h"

#include "AppSession.h"
#include "ChangeFollow.h"

#include "CheckedRun.h"
#include "DataGrid.h"
#include "DateRange.h"
#include "ImportDlg.h"
#include "KeyPreview.h"
#include "MasterScreen.h"
#include "MemberAdj.h"
#include "MemberData.h"
#include "MemberMdy.h"
#include "MemberTypeData.h"
#include "Messages.h"
#include "RecordTable.h"
#include "ScreenRegistry.h"
#include "WaitCursor.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

JXC_REGISTER_SCREEN(TfrmMember);

namespace {

// Makes a named grid with the given columns, bound to its table.
DataGrid *makeGrid(const char *name, RecordTable *table, const QList<GridColumn> &columns, QWidget *parent)
{
    auto *g = new DataGrid(parent);
    g->setObjectName(QLatin1String(name));
    g->setColumns(columns);
    g->setTable(table);
    return g;
}

// A detail page: the current member, its date range and "查询" over its grid.
QWidget *detailPage(QLabel **member, DateRange **range, QPushButton **query, DataGrid *grid, const char *rangeName,
                    const char *queryName, QWidget *parent)
{
    // The created label, date range and button are handed back through the out-pointers, so the
    // constructor's members point at them. The grid is moved onto the new page.
    auto *page = new QWidget(parent);
    auto *bar = new QHBoxLayout;
    *member = new QLabel(page);
    (*member)->setMinimumWidth(240);
    bar->addWidget(*member);
    *range = new DateRange(page, QStringLiteral("日期"));
    (*range)->setObjectName(QLatin1String(rangeName));
    bar->addWidget(*range);
    *query = ToolButton(QStringLiteral("查询"), queryName, page, bar);
    bar->addStretch(1);
    auto *v = new QVBoxLayout(page);
    v->addLayout(bar);
    grid->setParent(page);
    v->addWidget(grid, 1);
    return page;
}

} // namespace

TfrmMember::TfrmMember(QWidget *parent) : TfrmInBase(parent)
{
    setObjectName(QStringLiteral("frmMember"));
    setWindowTitle(QStringLiteral("会员档案"));

    auto *tools = new QHBoxLayout;
    btnType = ToolButton(QStringLiteral("类别设置"), "btnType", this, tools);
    btnAppend = ToolButton(QStringLiteral("添加"), "btnAppend", this, tools);
    btnMdy = ToolButton(QStringLiteral("修改"), "btnMdy", this, tools);
    btnDel = ToolButton(QStringLiteral("删除"), "btnDel", this, tools);
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    tools->addWidget(line);
    btnAdj = ToolButton(QStringLiteral("积分调整"), "btnAdj", this, tools);
    // An import may create member types, so the type filter is rebuilt before the list is queried
    // again.
    AddImportButtons(this, tools, ImportKind::Members, [this] {
        FillTypeFilter();
        btnQueryClick();
    });
    tools->addStretch(1);

    qryMember = new RecordTable(this);
    gridMember = makeGrid(
        "gridMember", qryMember,
        {GridColumn("membercode", "会员卡号", 90), GridColumn("membername", "会员名称", 100),
         GridColumn("typename", "会员类别", 90), GridColumn("sex", "性别", 50), GridColumn("phone", "电话", 110),
         GridColumn("addr", "地址", 180), GridColumn("email", "Email", 140), GridColumn("sfz", "身份证号", 160),
         GridColumn("birthday", "出生日期", 90, "yyyy-MM-dd"), GridColumn("createdate", "创建日期", 90, "yyyy-MM-dd"),
         GridColumn("score", "当前积分", 80, "0.####"), GridColumn("hjje", "累计消费金额", 100, "0.00"),
         GridColumn("state", "状态", 50), GridColumn("mm", "备注", 150)},
        this);
    // The list tab holds a filter bar above gridMember: the member type and free text over card
    // number, name or phone.
    auto *listPage = new QWidget(this);
    auto *filter = new QHBoxLayout;
    filter->addWidget(new QLabel(QStringLiteral("会员类别"), listPage));
    cboType = new QComboBox(listPage);
    cboType->setObjectName(QStringLiteral("cboType"));
    cboType->setMinimumWidth(140);
    filter->addWidget(cboType);
    filter->addSpacing(12);
    filter->addWidget(new QLabel(QStringLiteral("卡号、名称或电话"), listPage));
    edtCon = new QLineEdit(listPage);
    edtCon->setObjectName(QStringLiteral("edtCon"));
    edtCon->setMinimumWidth(200);
    filter->addWidget(edtCon);
    btnQuery = ToolButton(QStringLiteral("查询"), "btnQuery", listPage, filter);
    filter->addStretch(1);
    auto *listLayout = new QVBoxLayout(listPage);
    listLayout->addLayout(filter);
    listLayout->addWidget(gridMember, 1);

    // qryDetail and qryAdjust each hold only the current member's rows and are reloaded by
    // openDetails and openAdjustments.
    qryDetail = new RecordTable(this);
    gridDetail =
        makeGrid("gridDetail", qryDetail,
                 {GridColumn("djdate", "单据时间", 140, "yyyy-MM-dd HH:mm:ss"), GridColumn("djno", "单据编号", 110),
                  GridColumn("spno", "商品编码", 100), GridColumn("spname", "商品名称", 160),
                  GridColumn("spmodal", "商品型号", 90), GridColumn("spdw", "商品单位", 70),
                  GridColumn("sl", "数量", 70).sumFooter(), GridColumn("price", "单价", 80, "0.00"),
                  GridColumn("je", "金额", 90, "0.00").sumFooter("0.00"), GridColumn("opertype", "销售类型", 80)},
                 this);
    qryAdjust = new RecordTable(this);
    gridAdjust =
        makeGrid("gridAdjust", qryAdjust,
                 {GridColumn("addate", "调整时间", 150, "yyyy-MM-dd HH:mm:ss"), GridColumn("ad_psn", "调整人", 90),
                  GridColumn("adscore", "调整积分", 90, "0.####"), GridColumn("admm", "调整备注", 200)},
                 this);

    pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("pages"));
    pages->addTab(listPage, QStringLiteral("会员列表"));
    pages->addTab(
        detailPage(&lblDetailMember, &dateDetail, &btnDetailQuery, gridDetail, "dateDetail", "btnDetailQuery", this),
        QStringLiteral("消费明细"));
    pages->addTab(
        detailPage(&lblAdjustMember, &dateAdjust, &btnAdjustQuery, gridAdjust, "dateAdjust", "btnAdjustQuery", this),
        QStringLiteral("积分调整记录"));

    auto *v = new QVBoxLayout(this);
    v->addLayout(tools);
    v->addWidget(pages, 1);

    keyPreview()->setEnterMovesOn(true);
    connect(btnType, &QPushButton::clicked, this, &TfrmMember::btnTypeClick);
    connect(btnAppend, &QPushButton::clicked, this, &TfrmMember::btnAppendClick);
    connect(btnMdy, &QPushButton::clicked, this, &TfrmMember::btnMdyClick);
    connect(btnDel, &QPushButton::clicked, this, &TfrmMember::btnDelClick);
    connect(btnAdj, &QPushButton::clicked, this, &TfrmMember::btnAdjClick);
    connect(btnQuery, &QPushButton::clicked, this, &TfrmMember::btnQueryClick);
    connect(btnDetailQuery, &QPushButton::clicked, this, &TfrmMember::btnDetailQueryClick);
    connect(btnAdjustQuery, &QPushButton::clicked, this, &TfrmMember::btnAdjustQueryClick);
    connect(gridMember, &DataGrid::currentRowChanged, this, &TfrmMember::memberChanged);
    // A double click does the same as 修改.
    connect(gridMember, &DataGrid::rowDoubleClicked, this, &TfrmMember::btnMdyClick);
    // Members saved, deleted or earning points elsewhere: the list is read again where it stands.
    FollowChanges(this, {QStringLiteral("member")}, [this] {
        // Only a list that has been loaded as pages is reloaded. The detail pages follow only when
        // the reload succeeded.
        if (qryMember->isPaged() && CoreCall(this, [this] { qryMember->reloadPaged(); }))
            memberChanged();
    });
}

void TfrmMember::showEvent(QShowEvent *event)
{
    TfrmInBase::showEvent(event);
    // The page is filled once, on its first show; later shows keep what the user left there.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TfrmMember::FormShow()
{
    // Both date ranges start at the current month so far. The type filter is filled before the
    // query because btnQueryClick reads it.
    pages->setCurrentIndex(0);
    dateDetail->setMonthToDate();
    dateAdjust->setMonthToDate();
    FillTypeFilter();
    btnQueryClick();
}

void TfrmMember::FillTypeFilter()
{
    // No index-change signal leaves the combo box while it is rebuilt. The first item, 全部, carries
    // an empty code, which means no type filter, and the choice is always reset to it.
    const QSignalBlocker quiet(cboType);
    cboType->clear();
    cboType->addItem(QStringLiteral("全部"), QString());
    for (const MemberTypeRow &t : MemberTypeData::Rows())
        cboType->addItem(t.typename_, t.typeno);
    cboType->setCurrentIndex(0);
}

QString TfrmMember::currentCode() const
{
    // Empty when the grid has no current row.
    const int row = gridMember->currentRow();
    return row < 0 ? QString() : qryMember->text(row, QStringLiteral("membercode"));
}

void TfrmMember::btnQueryClick()
{
    CoreCall(this, [&] {
        // A big shop's members are read a page at a time as the list is scrolled.
        WaitCursor wait; // gone before a failure is shown
        // The filter is the selected type code, empty for 全部, together with the trimmed search
        // text.
        qryMember->loadPaged(MemberData::ListPages(cboType->currentData().toString(), edtCon->text().trimmed()));
    }); // the grid moves to the first row and the details follow
}

void TfrmMember::memberChanged()
{
    // The detail pages follow the current member, without their date filters.
    const int row = gridMember->currentRow();
    // With no current row both labels read "会员：" with nothing after it.
    const QString who = row < 0 ? QString()
                                : CodeNameText(qryMember->text(row, QStringLiteral("membercode")),
                                               qryMember->text(row, QStringLiteral("membername")));
    lblDetailMember->setText(QStringLiteral("会员：") + who);
    lblAdjustMember->setText(QStringLiteral("会员：") + who);
    openDetails(false);
    openAdjustments(false);
}

void TfrmMember::openDetails(bool filtered)
{
    const QString code = currentCode();
    // With no member the detail table is closed, so it never shows another member's rows. A date
    // range in the wrong order stops the query and leaves the rows that were already shown.
    if (code.isEmpty()) {
        qryDetail->close();
        return;
    }
    if (filtered && !dateDetail->checkOrder())
        return;
    CoreCall(this, [&] {
        QSqlQuery q = filtered ? MemberData::Consumption(code, dateDetail->startDate(), dateDetail->endDate())
                               : MemberData::Consumption(code);
        qryDetail->load(q);
    });
}

void TfrmMember::openAdjustments(bool filtered)
{
    // Follows the same rules as openDetails, over the point adjustments.
    const QString code = currentCode();
    if (code.isEmpty()) {
        qryAdjust->close();
        return;
    }
    if (filtered && !dateAdjust->checkOrder())
        return;
    CoreCall(this, [&] {
        QSqlQuery q = filtered ? MemberData::Adjustments(code, dateAdjust->startDate(), dateAdjust->endDate())
                               : MemberData::Adjustments(code);
        qryAdjust->load(q);
    });
}

void TfrmMember::btnDetailQueryClick()
{
    openDetails(true);
}

void TfrmMember::btnAdjustQueryClick()
{
    openAdjustments(true);
}

void TfrmMember::btnTypeClick()
{
    // Types may have been added, renamed or removed in the dialog, so the filter is rebuilt, which
    // resets it to 全部.
    ExecScreenDialog(QStringLiteral("TfrmMemberType"), this);
    FillTypeFilter();
}

void TfrmMember::btnAppendClick()
{
    TfrmMemberMdy dlg(this);
    dlg.setWindowTitle(QStringLiteral("添加会员信息"));
    // The dialog writes into qryMember. When the filter names a type, a new member starts with
    // that type, and afterwards the grid moves to the dialog's current row if it has one.
    dlg.setTarget(qryMember, gridMember->currentRow());
    dlg.Append();
    if (!cboType->currentData().toString().isEmpty())
        dlg.setMemberType(cboType->currentData().toString(), cboType->currentText());
    dlg.exec();
    if (dlg.currentRow() >= 0)
        gridMember->setCurrentRow(dlg.currentRow());
}

void TfrmMember::btnMdyClick()
{
    const int row = gridMember->currentRow();
    if (row < 0) {
        Msg::Info(QStringLiteral("请选择会员"), this);
        return;
    }
    TfrmMemberMdy dlg(this);
    dlg.setWindowTitle(QStringLiteral("修改会员信息"));
    // This dialog only modifies the given row; it is not switched into adding.
    dlg.setModifyOnly();
    dlg.setTarget(qryMember, row);
    dlg.exec();
}

void TfrmMember::btnDelClick()
{
    const int row = gridMember->currentRow();
    const QString code = currentCode();
    // The row is removed from the list only after MemberData::Delete succeeds, and the detail
    // pages are then refreshed for the row that becomes current.
    if (CheckedRun(this, [&](const Answers &yes) { return MemberData::Delete(code, yes); }).ok()) {
        qryMember->removeRow(row);
        memberChanged();
    }
}

void TfrmMember::btnAdjClick()
{
    const int row = gridMember->currentRow();
    if (row < 0) {
        Msg::Info(QStringLiteral("请选择会员"), this);
        return;
    }
    const QString code = currentCode();
    TfrmMemberAdj dlg(this);
    // The dialog starts from the points shown in the list.
    dlg.setCurrentPoints(qryMember->number(row, QStringLiteral("score")));
    if (dlg.exec() != QDialog::Accepted)
        return;
    // Any refusal from AdjustPoints is shown to the user. A failed call returns here, and
    // otherwise the member's row is read again.
    if (!CoreCall(this, [&] {
            ShowRefusal(this, MemberData::AdjustPoints(CurrentSession(), code, dlg.value(), dlg.remark()));
        }))
        return;
    reopenAt(code);
}

void TfrmMember::reopenAt(const QString &code)
{
    // The member's row is read again where it stands; the rest of the list keeps its place.
    const int row = gridMember->currentRow();
    // The row is refreshed only if the current row still holds that member, which avoids
    // overwriting another member's row.
    if (row >= 0 && qryMember->text(row, QStringLiteral("membercode")) == code)
        CoreCall(this, [&] { RefreshListRow(qryMember, row, MemberData::ListRow(code)); });
    memberChanged(); // the adjustment shows on its page
}

bool TfrmMember::CanClosePage()
{
    // All three tables are closed, and closing the page is always allowed.
    qryMember->close();
    qryDetail->close();
    qryAdjust->close();
    return true;
}
