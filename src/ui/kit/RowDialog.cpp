/*
 * Ties the watched fields to a RecordEdit state. watch() links each field's change signal to
 * markEdited, and the first change starts Insert or Edit with the values captured when the row was
 * shown. Post stores through saveFields inside CoreCall, then writes the row into the list and
 * shows it again. Cancel and setTarget reload the fields. m_loading silences markEdited while
 * fields are filled from code, and each state change ends in stateChanged so the buttons and the
 * derived fields follow.
 */
#include "RowDialog.h"

#include "CheckedRun.h"
#include "CoreCall.h"
#include "KeyPreview.h"
#include "MasterScreen.h"
#include "PickerEdit.h"
#include "RecordTable.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

TfrmRowDialog::TfrmRowDialog(QWidget *parent) : TfrmModalBase(parent)
{
    auto button = [this](const QString &text, const char *name) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        // Stops the focused button from becoming the default, so Enter is not taken as a click on
        // it.
        b->setAutoDefault(false);
        b->setMinimumWidth(90);
        return b;
    };
    btnAdd = button(QStringLiteral("添加(&A)"), "btnAdd");
    btnSave = button(QStringLiteral("保存(&S)"), "btnSave");
    btnCancel = button(QStringLiteral("取消(&C)"), "btnCancel");
    btnClose = button(QStringLiteral("关闭(&E)"), "btnClose");
    connect(btnAdd, &QPushButton::clicked, this, &TfrmRowDialog::btnAddClick);
    connect(btnSave, &QPushButton::clicked, this, &TfrmRowDialog::btnSaveClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmRowDialog::btnCancelClick);
    connect(btnClose, &QPushButton::clicked, this, &TfrmRowDialog::reject);
    keyPreview()->setEnterMovesOn(true);
}

QHBoxLayout *TfrmRowDialog::buttonBar(QWidget *lastField)
{
    auto *bar = new QHBoxLayout;
    bar->addStretch(1);
    QWidget *previous = lastField;
    for (QPushButton *b : {btnAdd, btnSave, btnCancel, btnClose}) {
        bar->addWidget(b);
        // Chains the tab order lastField, 添加, 保存, 取消, 关闭.
        setTabOrder(previous, b);
        previous = b;
    }
    return bar;
}

void TfrmRowDialog::watch(QWidget *field)
{
    m_watched << field;
    // Fields of other types are still read by values(), but their changes start no edit.
    if (auto *e = qobject_cast<QLineEdit *>(field))
        connect(e, &QLineEdit::textChanged, this, &TfrmRowDialog::markEdited);
    else if (auto *c = qobject_cast<QComboBox *>(field))
        connect(c, &QComboBox::currentTextChanged, this, &TfrmRowDialog::markEdited);
    else if (auto *d = qobject_cast<QDateEdit *>(field))
        connect(d, &QDateEdit::dateChanged, this, &TfrmRowDialog::markEdited);
}

void TfrmRowDialog::setTarget(RecordTable *table, int row)
{
    m_table = table;
    m_row = row;
    // Drops any pending edit of the previous target before the new row is shown.
    m_edit.Cancel();
    showCurrent();
    stateChanged();
}

void TfrmRowDialog::setModifyOnly()
{
    m_modifyOnly = true;
    btnAdd->hide();
}

void TfrmRowDialog::showCurrent()
{
    // Filling the fields fires textChanged and similar signals, and this flag makes markEdited
    // ignore them.
    m_loading = true;
    // A row of -1 or one past the end shows the empty form.
    if (m_table && m_row >= 0 && m_row < m_table->rows())
        loadFields(*m_table, m_row);
    else
        clearFields();
    m_loading = false;
    // This snapshot is the baseline that markEdited passes to Edit and that MayClose compares
    // against.
    m_shown = values();
}

QVariantList TfrmRowDialog::values() const
{
    QVariantList v;
    for (QWidget *w : m_watched) {
        // Tested before QLineEdit because PickerEdit derives from it; name and code are paired so
        // a change in either counts.
        if (auto *p = qobject_cast<PickerEdit *>(w))
            v << QVariant(QStringList{p->text(), p->code()});
        else if (auto *e = qobject_cast<QLineEdit *>(w))
            v << e->text();
        else if (auto *c = qobject_cast<QComboBox *>(w))
            v << c->currentText();
        else if (auto *d = qobject_cast<QDateEdit *>(w))
            v << d->date();
        else
            v << QVariant();
    }
    return v;
}

void TfrmRowDialog::markEdited()
{
    // Only the first change after showing decides the mode; later changes while editing do
    // nothing.
    if (m_loading || m_edit.editing())
        return;
    if (m_row < 0)
        m_edit.Insert();
    else
        m_edit.Edit(m_shown);
    stateChanged();
}

void TfrmRowDialog::stateChanged()
{
    updateButtons();
    updateFields();
}

void TfrmRowDialog::updateButtons()
{
    const bool editing = m_edit.editing();
    btnAdd->setEnabled(!editing);
    btnSave->setEnabled(editing);
    btnCancel->setEnabled(editing);
}

void TfrmRowDialog::Append()
{
    m_loading = true;
    clearFields();
    m_loading = false;
    // Taken after clearing, so the empty new form counts as unchanged.
    m_shown = values();
    m_edit.Cancel(); // 添加 drops a pending change
    m_edit.Insert();
    stateChanged();
    if (m_firstField)
        m_firstField->setFocus();
}

bool TfrmRowDialog::Post()
{
    if (!m_edit.editing())
        return true;
    // Read before storing, because a successful Store leaves the edit state.
    const EditMode mode = m_edit.mode();
    // Starts as a refusal, so nothing counts as stored unless Store assigns r.
    CheckResult r = CheckResult::Refuse(QString());
    if (!CoreCall(
            this,
            [&] {
                r = m_edit.Store([&](EditMode m, const Answers &yes) { return saveFields(m, yes); },
                                 ScreenPrompt(this));
            },
            QStringLiteral("保存失败")))
        return false;
    if (!r.ok()) {
        // m_fieldOf maps the column named by the refusal to the widget that gets the focus.
        ShowRefused(this, r, m_fieldOf);
        return false;
    }
    if (m_table) {
        // A new record gets a list row first, which becomes current before refreshRow writes into
        // it.
        if (mode == EditMode::Add)
            m_row = m_table->appendRow();
        // Stored already: a failure to read the row back is shown and the list keeps the fields.
        CoreCall(this, [&] { refreshRow(m_table, m_row); });
        showCurrent(); // as stored: the help code filled in, numbers rounded
    }
    stateChanged();
    return true;
}

void TfrmRowDialog::Cancel()
{
    m_edit.Cancel();
    showCurrent();
    stateChanged();
}

void TfrmRowDialog::btnSaveClick()
{
    btnSave->setFocus(); // a value being typed reaches its field
    // Only a modify-only dialog closes; otherwise it stays open, browsing the saved row.
    if (Post() && m_modifyOnly)
        accept();
}

void TfrmRowDialog::reject()
{
    // The current values are compared with the shown ones. Yes stores through Post, No cancels
    // only when an edit is pending, and the base reject closes only when MayClose agrees.
    if (m_edit.MayClose(
            values(), ScreenPrompt(this), [this] { return Post(); },
            [this] {
                if (m_edit.editing())
                    Cancel();
            }))
        TfrmModalBase::reject();
}
