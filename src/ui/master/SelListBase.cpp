/*
 * Builds the list picker used by the goods, vendor and member pickers. It lays out a search row, a
 * tab of category trees beside a grid, and a red overflow note. Edits to the search text reach
 * searchList either at once or after the single-shot m_typing pause. Moving to a tree node reaches
 * nodeList for that page instead; both paths stop the timer so that the last action decides. Both
 * go through load, which fills the RecordTable shown by the grid and trims the extra row that
 * marks a capped search. Choose hands the grid's current row to takeResult and accepts.
 */
#include "SelListBase.h"

#include "CategoryTree.h"
#include "CoreCall.h"
#include "DataGrid.h"
#include "KeyPreview.h"
#include "RecordTable.h"
#include "WaitCursor.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

TfrmSelListBase::TfrmSelListBase(QWidget *parent, const QString &caption, const QString &searchLabel)
    : TfrmModalBase(parent), m_list(new RecordTable(this)), m_typing(new QTimer(this))
{
    setWindowTitle(caption);

    auto *lbl = new QLabel(searchLabel, this);
    auto *hint = new QLabel(QStringLiteral("(F1获取焦点)"), this);
    hint->setStyleSheet(QStringLiteral("color:#0000c0"));
    edt = new QLineEdit(this);
    edt->setObjectName(QStringLiteral("edt"));
    edt->setMinimumWidth(260);
    btnOk = new QPushButton(QStringLiteral("选中(Enter)"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(QStringLiteral("取消(Esc)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Neither button takes Enter through the default-button mechanism, so Enter goes to
    // FormKeyDown, which runs a pending search before choosing.
    for (QPushButton *b : {btnOk, btnCancel})
        b->setAutoDefault(false);
    auto *top = new QHBoxLayout;
    top->addWidget(lbl);
    top->addWidget(hint);
    top->addWidget(edt, 1);
    top->addSpacing(12);
    top->addWidget(btnOk);
    top->addWidget(btnCancel);

    pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("pages"));
    pages->setMinimumWidth(220);
    grid = new DataGrid(this);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setMinimumSize(680, 440);
    // Every list loaded into m_list shows in this grid.
    grid->setTable(m_list);
    auto *split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(pages);
    split->addWidget(grid);
    // Index 1 is the grid, so spare width goes to the list rather than to the trees.
    split->setStretchFactor(1, 1);
    split->setChildrenCollapsible(false);

    m_more = new QLabel(this);
    m_more->setObjectName(QStringLiteral("lblMore"));
    m_more->setStyleSheet(QStringLiteral("color:#c00000"));
    // Stays hidden until load finds that a capped search returned more rows than its cap.
    m_more->hide();

    auto *v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addWidget(split, 1);
    v->addWidget(m_more);

    m_typing->setSingleShot(true);
    m_typing->setInterval(kTypingPauseMs);
    connect(m_typing, &QTimer::timeout, this, &TfrmSelListBase::runSearch);
    connect(edt, &QLineEdit::textChanged, this, &TfrmSelListBase::edtChange);
    connect(btnOk, &QPushButton::clicked, this, &TfrmSelListBase::Choose);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(grid, &DataGrid::rowDoubleClicked, this, &TfrmSelListBase::Choose);
    keyPreview()->setCancelButton(btnCancel);
    edt->setFocus();
}

TfrmSelListBase::~TfrmSelListBase()
{
    m_list->close();
}

CategoryTree *TfrmSelListBase::addTreePage(const QString &title)
{
    auto *tree = new CategoryTree(pages);
    // The name comes from the count before this tree is appended: the first page is "tv1", the
    // second "tv2".
    tree->setObjectName(QStringLiteral("tv%1").arg(m_trees.size() + 1));
    // This is the index into m_trees that nodeChanged and focusTree use for this tree.
    const int page = int(m_trees.size());
    m_trees << tree;
    pages->addTab(tree, title);
    // Only a node the user moves to filters the list (filling the tree selects nothing).
    connect(tree, &QTreeWidget::currentItemChanged, this, [this, page](QTreeWidgetItem *now) {
        if (now)
            nodeChanged(page);
    });
    return tree;
}

void TfrmSelListBase::setColumns(const QList<GridColumn> &columns)
{
    grid->setColumns(columns);
}

void TfrmSelListBase::setSearchText(const QString &text)
{
    {
        // With signals blocked, edtChange does not start the pause timer. The preset text is
        // searched at once, whatever its length.
        QSignalBlocker block(edt);
        edt->setText(text);
    }
    m_typing->stop();
    runSearch();
}

void TfrmSelListBase::edtChange()
{
    const int n = int(edt->text().size());
    // With kQuickSearchLength 3: "a" or "ab" (re)starts the 150 ms timer, so each further
    // keystroke within the pause delays the search. "abc" or an emptied box searches immediately.
    if (n == 0 || n >= kQuickSearchLength) {
        m_typing->stop();
        runSearch();
    } else
        m_typing->start(); // one or two characters: wait until the typing pauses
}

void TfrmSelListBase::runSearch()
{
    m_typing->stop();
    // The search result is loaded with the subclass's cap, so an overlong result can be trimmed
    // and flagged.
    CoreCall(this, [&] { load(searchList(edt->text()), searchCap()); });
}

void TfrmSelListBase::nodeChanged(int page)
{
    // A pending typed search is dropped so it cannot replace the node's list when the timer fires
    // later.
    m_typing->stop();
    // A category high up may list many goods: show that the picker is busy.
    CoreCall(this, [&] {
        WaitCursor wait; // gone before a failure is shown
        // Cap 0: a node's list is never trimmed and the overflow note is cleared.
        load(nodeList(page, m_trees.at(page)->currentCode()), 0);
    });
}

void TfrmSelListBase::load(const PagedSource &list, int cap)
{
    m_list->loadPaged(list); // a whole shop's goods or members are read as they are scrolled to
    // Example: with cap 100 and 101 rows returned, the 101st row is removed and the note reads
    // "只列出前100条…". With cap 0, or 100 rows or fewer, the note is emptied and hidden.
    const bool more = cap > 0 && m_list->rows() > cap;
    if (more)
        m_list->removeRow(m_list->rows() - 1);
    m_more->setText(more ? QStringLiteral("只列出前%1条，请输入更多文字缩小范围").arg(cap) : QString());
    m_more->setVisible(more);
}

void TfrmSelListBase::Choose()
{
    const int row = grid->currentRow();
    // With an empty list or no current row the dialog simply stays open.
    if (m_list->rows() == 0 || row < 0)
        return;
    // The result is copied before accept, so it is in place when exec returns.
    takeResult(*m_list, row);
    accept();
}

void TfrmSelListBase::focusTree(int page)
{
    pages->setCurrentIndex(page);
    CategoryTree *tree = m_trees.at(page);
    // Setting a current item emits currentItemChanged, which loads that node's list through
    // nodeChanged. A tree that already has a current node keeps it and its list.
    if (!tree->hasCurrent()) {
        // The first category (not the root, which would list every goods) or the first brand.
        QTreeWidgetItem *root = tree->root();
        // The first top-level item is used when there is no root or the root has no children.
        tree->setCurrentItem(root && root->childCount() > 0 ? root->child(0) : tree->topLevelItem(0));
    }
    tree->setFocus();
}

void TfrmSelListBase::focusList()
{
    grid->setFocus();
}

bool TfrmSelListBase::FormKeyDown(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_typing->isActive())
            runSearch(); // a pending search first, so that Enter takes what was typed
        Choose();
        return true;
    case Qt::Key_F1:
        edt->setFocus();
        // The text is selected so that the next keystrokes replace it.
        edt->selectAll();
        return true;
    case Qt::Key_F2:
        // F2 always goes to the first tree page.
        focusTree(0);
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down: {
        // The user types and moves at once; the list and the trees keep their own arrows.
        QWidget *f = focusWidget();
        // Returning false leaves the arrow to the grid or tree that has the focus.
        if (f == grid || grid->isAncestorOf(f))
            return false;
        for (CategoryTree *t : m_trees)
            if (f == t || t->isAncestorOf(f))
                return false;
        // From the search box or a button, the arrow moves the grid's current row.
        return grid->navigateKey(e->key());
    }
    default:
        return false;
    }
}
