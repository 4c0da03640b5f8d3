/*
 * Edits the rights of the operator chosen in a combo box, with menu rights on one tab and extra
 * rights on the other, each shown as a four-column check list. The lists are filled once from
 * RoleRights::MenuList and FuncList, and FMenuRows and FFuncRows keep the same order as the items,
 * so item i stands for row i. On each operator change the held flags are cleared, loaded for the
 * new code and copied into the ticks, and m_edit is started with a snapshot of the ticks. Leaving
 * the operator or the page goes through m_edit.MayClose, which is given saveRights as the way to
 * save. m_shown holds the combo index whose rights are on show.
 */
#include "RoleList.h"

#include "CheckedRun.h"
#include "CoreCall.h"
#include "Messages.h"
#include "ScreenRegistry.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>

JXC_REGISTER_SCREEN(TfrmRoleList);

namespace {
// A check list whose items stand in four columns, left to right, 20 pixels high.
class FourColumnList : public QListWidget {
public:
    // Items flow left to right and wrap, and Adjust lays them out again on every resize.
    explicit FourColumnList(QWidget *parent) : QListWidget(parent)
    {
        setFlow(QListView::LeftToRight);
        setWrapping(true);
        setResizeMode(QListView::Adjust);
        setSpacing(0);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setSelectionMode(QAbstractItemView::SingleSelection);
        QFont f = font();
        f.setBold(true);
        setFont(f);
        QPalette p = palette();
        p.setColor(QPalette::Text, Qt::blue);
        setPalette(p);
    }

protected:
    // Called with the size of the viewport. The layout keeps room for a vertical scroll bar,
    // so four cells share what is left and the fourth never wraps.
    void resizeEvent(QResizeEvent *e) override
    {
        // Example: a viewport 500 wide with a 17-pixel scroll bar leaves 479, so each cell is 119
        // wide; below a total of 320 each cell stays 80 wide and fewer than four columns fit.
        const int room = e->size().width() - verticalScrollBar()->sizeHint().width() - 4;
        setGridSize(QSize(qMax(80, room / 4), 20));
        QListWidget::resizeEvent(e);
    }
};

QListWidgetItem *checkItem(QListWidget *list, const QString &text)
{
    auto *item = new QListWidgetItem(text, list);
    // Checkable and selectable but not editable, so the text cannot be changed in place.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    item->setCheckState(Qt::Unchecked);
    return item;
}

void setTicks(QListWidget *list, const QList<bool> &held)
{
    // Stops at the shorter of the two, so surplus flags or surplus items are left alone.
    for (int i = 0; i < list->count() && i < held.size(); ++i)
        list->item(i)->setCheckState(held[i] ? Qt::Checked : Qt::Unchecked);
}
} // namespace

TfrmRoleList::TfrmRoleList(QWidget *parent) : TfrmInBase(parent)
{
    setObjectName(QStringLiteral("frmRoleList"));
    setWindowTitle(QStringLiteral("角色权限设置"));

    cboName = new QComboBox(this);
    cboName->setObjectName(QStringLiteral("cboName"));
    cboName->setEditable(false);
    cboName->setMinimumWidth(200);
    auto button = [this](QPushButton *&b, const char *name, const char *caption) {
        b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
    };
    button(btnSelect, "btnSelect", "全选");
    button(btnEmpty, "btnEmpty", "全清");
    button(btnSave, "btnSave", "保存");
    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("选择角色"), this));
    bar->addWidget(cboName);
    bar->addWidget(btnSelect);
    bar->addWidget(btnEmpty);
    bar->addWidget(btnSave);
    bar->addStretch(1);

    pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("pages"));
    list = new FourColumnList(pages);
    list->setObjectName(QStringLiteral("list"));
    list2 = new FourColumnList(pages);
    list2->setObjectName(QStringLiteral("list2"));
    pages->addTab(list, QStringLiteral("菜单权限"));
    pages->addTab(list2, QStringLiteral("附加权限"));

    auto *v = new QVBoxLayout(this);
    v->addLayout(bar);
    v->addWidget(pages, 1);

    connect(btnSelect, &QPushButton::clicked, this, &TfrmRoleList::btnSelectClick);
    connect(btnEmpty, &QPushButton::clicked, this, &TfrmRoleList::btnEmptyClick);
    connect(btnSave, &QPushButton::clicked, this, &TfrmRoleList::btnSaveClick);

    // FormCreate
    pages->setCurrentIndex(0);
    // The code rides with its item, so a code holding "]" is still told apart.
    CoreCall(this, [&] {
        for (const RoleRights::OperatorChoice &c : RoleRights::OperatorChoices())
            cboName->addItem(c.text, c.operno);
    });
    // The lists are filled and the signal is connected only afterwards, so the first addItem,
    // which makes index 0 current, calls no handler; the explicit call below loads the first
    // operator.
    LoadMenuList();
    LoadFuncList();
    connect(cboName, &QComboBox::currentIndexChanged, this, &TfrmRoleList::cboNameChange);
    cboNameChange();
}

void TfrmRoleList::LoadMenuList()
{
    // One item per row, in row order, which showRights, ticks and saveRights rely on.
    CoreCall(this, [&] { FMenuRows = RoleRights::MenuList(); });
    for (const RoleRights::MenuItem &m : FMenuRows)
        checkItem(list, m.text);
}

void TfrmRoleList::LoadFuncList()
{
    CoreCall(this, [&] { FFuncRows = RoleRights::FuncList(); });
    for (const RoleRights::FuncItem &f : FFuncRows)
        checkItem(list2, f.text);
}

QString TfrmRoleList::chosenCode() const
{
    // Empty when nothing is chosen, for example when there are no operators.
    return cboName->currentIndex() < 0 ? QString() : cboName->currentData().toString();
}

void TfrmRoleList::showRights()
{
    QList<bool> held;
    for (const RoleRights::MenuItem &m : FMenuRows)
        held << m.held;
    setTicks(list, held);
    held.clear();
    for (const RoleRights::FuncItem &f : FFuncRows)
        held << f.held;
    setTicks(list2, held);
}

QVariantList TfrmRoleList::ticks() const
{
    QVariantList v;
    // Menu ticks come first, then extra ticks, in one flat list; with 10 menu items and 3 extras
    // the extras sit at 10 to 12. This is what m_edit compares against its snapshot.
    for (const QListWidget *l : {list, list2})
        for (int i = 0; i < l->count(); ++i)
            v << (l->item(i)->checkState() == Qt::Checked);
    return v;
}

bool TfrmRoleList::mayLeave(const QString &code)
{
    // The current ticks go to MayClose with a prompt on this screen and a save under the given
    // code; the last action does nothing. The answer says whether leaving may go on.
    return m_edit.MayClose(
        ticks(), ScreenPrompt(this), [&] { return saveRights(code); }, [] {});
}

bool TfrmRoleList::CanClosePage()
{
    // With no operator on show there is nothing to keep, so the page may close.
    return m_shown < 0 || mayLeave(cboName->itemData(m_shown).toString());
}

void TfrmRoleList::cboNameChange()
{
    // The code saved is that of m_shown, the operator whose ticks are on screen, not that of the
    // newly chosen index. The same index, as after btnSaveClick, skips the check.
    if (m_shown >= 0 && m_shown != cboName->currentIndex() && !mayLeave(cboName->itemData(m_shown).toString())) {
        // Not saved (a failure was shown): the operator stays.
        const QSignalBlocker quiet(cboName);
        // The blocker keeps this reset from calling the handler again.
        cboName->setCurrentIndex(m_shown);
        return;
    }
    // Cleared first so that nothing from the previous operator carries over and, with no operator
    // chosen, every box shows unticked.
    for (auto &m : FMenuRows)
        m.held = false;
    for (auto &f : FFuncRows)
        f.held = false;
    if (cboName->currentIndex() >= 0) {
        const QString code = chosenCode();
        CoreCall(this, [&] { RoleRights::LoadRights(code, FMenuRows, FFuncRows); });
    }
    showRights();
    m_shown = cboName->currentIndex();
    // Cancel and then Edit with a fresh snapshot, so the ticks just loaded count as unchanged;
    // with no operator chosen, editing is not started.
    m_edit.Cancel();
    if (m_shown >= 0)
        m_edit.Edit(ticks());
}

void TfrmRoleList::tickAll(bool on)
{
    for (QListWidget *l : {list, list2})
        for (int i = 0; i < l->count(); ++i)
            l->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

void TfrmRoleList::btnSelectClick()
{
    // Only the ticks change, not the rows; the change shows up when ticks are compared with the
    // snapshot.
    tickAll(true);
}

void TfrmRoleList::btnEmptyClick()
{
    tickAll(false);
}

void TfrmRoleList::btnSaveClick()
{
    if (cboName->currentIndex() < 0)
        return;
    // Saved first; cboNameChange then sees the same index, skips the leave check, reloads what is
    // stored and restarts the snapshot.
    const bool saved = saveRights(chosenCode());
    cboNameChange();
    if (saved)
        Msg::Info(QStringLiteral("权限保存成功"), this);
}

bool TfrmRoleList::saveRights(const QString &code)
{
    // Works on copies, so the rows keep their loaded flags until the reload; every row i has an
    // item i because the lists were filled from these rows.
    QList<RoleRights::MenuItem> menus = FMenuRows;
    for (int i = 0; i < menus.size(); ++i)
        menus[i].held = list->item(i)->checkState() == Qt::Checked;
    QList<RoleRights::FuncItem> funcs = FFuncRows;
    for (int i = 0; i < funcs.size(); ++i)
        funcs[i].held = list2->item(i)->checkState() == Qt::Checked;
    // The result is CoreCall's, true only when SaveRights completed.
    return CoreCall(
        this, [&] { RoleRights::SaveRights(code, menus, funcs); }, QStringLiteral("保存失败"));
}
