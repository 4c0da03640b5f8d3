#include "RowDialog.h"

#include "CheckedRun.h"
#include "KeyPreview.h"
#include "MasterScreen.h"
#include "Messages.h"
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
        setTabOrder(previous, b);
        previous = b;
    }
    return bar;
}

void TfrmRowDialog::watch(QWidget *field)
{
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
    showCurrent();
    setState(State::Browse);
}

void TfrmRowDialog::setModifyOnly()
{
    m_modifyOnly = true;
    btnAdd->hide();
}

void TfrmRowDialog::showCurrent()
{
    m_loading = true;
    if (m_table && m_row >= 0 && m_row < m_table->rows())
        loadFields(*m_table, m_row);
    else
        clearFields();
    m_loading = false;
}

void TfrmRowDialog::markEdited()
{
    if (m_loading || m_state != State::Browse)
        return;
    setState(m_row < 0 ? State::Insert : State::Edit);
}

void TfrmRowDialog::setState(State s)
{
    m_state = s;
    updateButtons();
    updateFields();
}

void TfrmRowDialog::updateButtons()
{
    const bool editing = m_state != State::Browse;
    btnAdd->setEnabled(!editing);
    btnSave->setEnabled(editing);
    btnCancel->setEnabled(editing);
}

void TfrmRowDialog::Append()
{
    m_loading = true;
    clearFields();
    m_loading = false;
    setState(State::Insert);
    if (m_firstField)
        m_firstField->setFocus();
}

bool TfrmRowDialog::Post()
{
    if (m_state == State::Browse)
        return true;
    const EditMode mode = m_state == State::Insert ? EditMode::Add : EditMode::Modify;
    const CheckResult r = CheckedRun(this, [&](const Answers &yes) { return saveFields(mode, yes); }, m_fieldOf);
    if (!r.ok())
        return false;
    if (m_table) {
        if (mode == EditMode::Add)
            m_row = m_table->appendRow();
        refreshRow(m_table, m_row);
        showCurrent(); // as stored: the help code filled in, numbers rounded
    }
    setState(State::Browse);
    return true;
}

void TfrmRowDialog::Cancel()
{
    showCurrent();
    setState(State::Browse);
}

void TfrmRowDialog::btnSaveClick()
{
    btnSave->setFocus(); // a value being typed reaches its field
    if (Post() && m_modifyOnly)
        accept();
}

void TfrmRowDialog::reject()
{
    if (m_state != State::Browse) {
        if (Msg::Ask(QStringLiteral("数据已修改，是否保存？"), this)) {
            if (!Post())
                return;
        } else
            Cancel();
    }
    TfrmModalBase::reject();
}
