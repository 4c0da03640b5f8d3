/*
 * Edits one kind of category through a tree and two fields, with a RecordEdit tracking Browse,
 * Edit and Insert. Selecting a node, Cancel and a successful save all pass through tvChange, which
 * drops any edit and copies the node's code and name into the fields. Modify, save and delete run
 * inside CoreCall, and modify and delete also go through CheckedRun, so CategoryData's checks and
 * refusals reach the user. After a save or delete the tree is rebuilt and the saved node, or the
 * parent of the deleted one, is selected. The code rule is read once, at construction, and used
 * for the mask label, the tree and every save and delete.
 */
#include "CategoryEditor.h"

#include "CategoryTree.h"
#include "CheckedRun.h"
#include "CoreCall.h"
#include "MasterScreen.h"
#include "RowEditor.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// m_rule has to be set in the initialiser list because the body builds lblStep from it.
CategoryEditor::CategoryEditor(CategoryKind kind, bool withExit, QWidget *parent)
    : QWidget(parent), m_kind(kind), m_rule(CategoryData::LoadRule(kind))
{
    auto *bar = new QHBoxLayout;
    // Without withExit a nullptr is passed, btnExit stays null, and the connect below checks for
    // that.
    AddEditButtons(this, bar, btnAppend, btnMdy, btnDel, btnSave, btnCancel, withExit ? &btnExit : nullptr);
    bar->addStretch(1);

    tv = new CategoryTree(this);
    tv->setObjectName(QStringLiteral("tv"));
    tv->setMinimumSize(260, 360);

    edtNo = new QLineEdit(this);
    edtNo->setObjectName(QStringLiteral("edtNo"));
    edtName = new QLineEdit(this);
    edtName->setObjectName(QStringLiteral("edtName"));
    for (QLineEdit *e : {edtNo, edtName})
        e->setMinimumWidth(220);
    edtNo->setMaxLength(20);
    edtName->setMaxLength(50);
    lblStep = new QLabel(MyFun::CodeRuleMask(m_rule), this);
    lblStep->setObjectName(QStringLiteral("lblStep"));
    lblStep->setStyleSheet(QStringLiteral("color:#0000c0"));
    auto *fields = new QGroupBox(this);
    auto *form = new QGridLayout(fields);
    form->setVerticalSpacing(14);
    form->addWidget(new QLabel(QStringLiteral("类别编码"), fields), 0, 0);
    form->addWidget(edtNo, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("类别名称"), fields), 1, 0);
    form->addWidget(edtName, 1, 1);
    form->addWidget(new QLabel(QStringLiteral("编码规则"), fields), 2, 0);
    form->addWidget(lblStep, 2, 1);
    form->setRowStretch(3, 1);
    form->setColumnStretch(1, 1);

    auto *body = new QHBoxLayout;
    body->addWidget(tv, 1);
    fields->setMaximumWidth(480);
    body->addWidget(fields, 1);
    auto *v = new QVBoxLayout(this);
    v->addLayout(bar);
    v->addLayout(body, 1);

    setTabOrder(edtNo, edtName);
    connect(btnAppend, &QPushButton::clicked, this, &CategoryEditor::btnAppendClick);
    connect(btnMdy, &QPushButton::clicked, this, &CategoryEditor::btnMdyClick);
    connect(btnDel, &QPushButton::clicked, this, &CategoryEditor::btnDelClick);
    connect(btnSave, &QPushButton::clicked, this, &CategoryEditor::btnSaveClick);
    connect(btnCancel, &QPushButton::clicked, this, &CategoryEditor::btnCancelClick);
    if (btnExit)
        connect(btnExit, &QPushButton::clicked, this, &CategoryEditor::exitRequested);
    connect(tv, &QTreeWidget::currentItemChanged, this, &CategoryEditor::tvChange);
    // showState runs first so the buttons already match Browse before the tree is filled.
    showState();
    FillTree();
}

void CategoryEditor::FillTree(const QString &code)
{
    tv->FillTypeTree(m_kind, m_rule, CategoryData::EditorCaption(m_kind));
    // A code that is empty or not found after the refill falls back to the root. There is then
    // always a current item before the dereference below.
    if (code.isEmpty() || !tv->SelectCode(code))
        tv->setCurrentItem(tv->root());
    tv->currentItem()->setExpanded(true);
    tvChange();
}

void CategoryEditor::showState()
{
    const State s = m_edit.state();
    const bool browsing = s == State::Browse;
    btnAppend->setEnabled(browsing);
    btnMdy->setEnabled(browsing);
    btnSave->setEnabled(!browsing);
    btnCancel->setEnabled(!browsing);
    edtNo->setEnabled(s == State::Insert);
    edtName->setEnabled(!browsing);
}

void CategoryEditor::tvChange()
{
    // Any selection change drops an unsaved edit without asking.
    m_edit.Cancel();
    showState();
    edtNo->setText(tv->currentCode());
    edtName->setText(tv->currentName());
}

void CategoryEditor::btnAppendClick()
{
    m_edit.Cancel();
    m_edit.Insert();
    showState();
    edtName->clear();
    edtNo->setText(tv->currentCode()); // a child's code goes on after its parent's
    edtNo->setFocus();
    // The cursor goes to the end without selecting, so typing continues after the parent's code.
    edtNo->end(false);
}

void CategoryEditor::btnMdyClick()
{
    bool may = false;
    // may stays false unless the check both ran and passed, so a failure never starts the edit.
    CoreCall(this, [&] {
        may = CheckedRun(this, [&](const Answers &) { return CategoryData::CanModify(edtNo->text()); }).ok();
    });
    // A false return from m_edit.Edit leaves the screen browsing with the buttons unchanged.
    if (!may || !m_edit.Edit({edtNo->text(), edtName->text()}))
        return;
    showState();
    edtName->setFocus();
    edtName->end(false);
}

void CategoryEditor::btnCancelClick()
{
    tvChange();
}

void CategoryEditor::btnSaveClick()
{
    // The code is read before storing so that FillTree can select the same node afterwards.
    const QString code = edtNo->text();
    bool stored = false;
    CoreCall(this, [&] {
        const CheckResult r = m_edit.Store(
            [&](EditMode mode, const Answers &) {
                return CategoryData::Save(m_kind, m_rule, mode, code, edtName->text());
            },
            ScreenPrompt(this));
        // A refusal that names typeno or typename is pointed at the matching field.
        ShowRefused(this, r, {{QStringLiteral("typeno"), edtNo}, {QStringLiteral("typename"), edtName}});
        stored = r.ok();
        if (stored)
            FillTree(code); // back to browsing with the saved node shown
    });
}

void CategoryEditor::btnDelClick()
{
    const QString code = edtNo->text();
    bool removed = false;
    CoreCall(this, [&] {
        removed =
            CheckedRun(this, [&](const Answers &yes) { return CategoryData::Delete(m_kind, m_rule, code, yes); }).ok();
    });
    if (removed)
        FillTree(MyFun::ParentCode(code, m_rule));
}
