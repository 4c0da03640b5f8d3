/*
 * Builds the tree picker dialog and decides what choosing means. Pickers fill the tree in their
 * constructor, with fillCategories or fillFlat, and open it with PickInto. With a flat tree,
 * btnOkClick returns the current node. With a category tree, CategoryData::Choose says whether to
 * return a node, move the selection to another code and stay open, or do nothing. m_code and
 * m_name hold the result and are copied out only when the dialog is accepted.
 */
#include "SelTreeBase.h"

#include "CategoryTree.h"
#include "KeyPreview.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

TfrmSelTreeBase::TfrmSelTreeBase(QWidget *parent, const QString &caption, const QString &frameCaption)
    : TfrmModalBase(parent)
{
    setWindowTitle(caption);
    auto *frame = new QGroupBox(frameCaption, this);
    tv = new CategoryTree(frame);
    tv->setObjectName(QStringLiteral("tv"));
    tv->setMinimumSize(300, 380);
    auto *fv = new QVBoxLayout(frame);
    fv->addWidget(tv);

    btnOk = new QPushButton(QStringLiteral("选中(Enter)"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(QStringLiteral("取消(Esc)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnOk->setDefault(true);
    btnCancel->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);

    auto *v = new QVBoxLayout(this);
    v->addWidget(frame, 1);
    v->addLayout(buttons);

    connect(btnOk, &QPushButton::clicked, this, &TfrmSelTreeBase::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(tv, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *node) {
        // The clicked node is made current first, so that btnOkClick judges that node.
        tv->setCurrentItem(node);
        btnOkClick();
    });
    keyPreview()->setCancelButton(btnCancel);
}

void TfrmSelTreeBase::fillCategories(CategoryKind kind)
{
    // The kind is kept because btnOkClick passes it to CategoryData::Choose later.
    m_categories = true;
    m_kind = kind;
    tv->FillTypeTree(kind, CategoryData::LoadRule(kind), QStringLiteral("全部类别"));
    tv->SelectFirstChildOrRoot();
}

void TfrmSelTreeBase::fillFlat(const QList<QPair<QString, QString>> &items)
{
    m_categories = false;
    tv->FillFlat(items);
}

void TfrmSelTreeBase::btnOkClick()
{
    if (!m_categories) {
        // A flat tree with no current node ignores OK.
        if (!tv->hasCurrent())
            return;
        m_code = tv->currentCode();
        m_name = tv->currentName();
        accept();
        return;
    }
    // Choose judges the tree's rows, whether there is a current node, its code, and whether
    // non-leaf nodes may be returned.
    const CategoryData::Pick pick =
        CategoryData::Choose(m_kind, tv->rows(), tv->hasCurrent(), tv->currentCode(), m_allowNonLeaf);
    switch (pick.action) {
    case CategoryData::Pick::Nothing:
        break;
    case CategoryData::Pick::Return:
        m_code = pick.code;
        m_name = pick.name;
        accept();
        break;
    case CategoryData::Pick::Descend:
        // Descend does not accept, so the dialog stays open on the new node.
        tv->SelectCode(pick.code); // the user walks down to a leaf
        break;
    }
}

bool TfrmSelTreeBase::FormKeyDown(QKeyEvent *e)
{
    // Only Return and Enter are handled here. Returning false leaves other keys, such as the
    // arrows, to the tree.
    if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter)
        return false;
    btnOkClick();
    return true;
}

bool TfrmSelTreeBase::PickInto(QString *code, QString *name)
{
    // On cancel, m_code and m_name are not copied out.
    if (exec() != QDialog::Accepted)
        return false;
    if (code)
        *code = m_code;
    if (name)
        *name = m_name;
    return true;
}
