/*
 * Edits retail payment methods as a list and a form. The grid shows the RecordTable rows, and
 * showRow copies the current or edited row into the form widgets. Edits in the form go back into
 * the row through fieldEdited, which first puts RowEditor into editing; RowEditor's store then
 * builds a PayMethodRow and saves it through PayMethodData. m_showing is set while showRow fills
 * the widgets, so checkbox toggles caused by it are not taken as edits. stateChanged keeps the
 * code editable only while a new row is being inserted.
 */
#include "SkType.h"

#include "DataGrid.h"
#include "KeyPreview.h"
#include "NumberEdit.h"
#include "PayMethodData.h"
#include "RecordTable.h"
#include "RowEditor.h"
#include "ScreenRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

JXC_REGISTER_SCREEN(TfrmSkType);

namespace {
// xh and score are numbers and every other field is text. btnflag, sysflag and score have no
// widget here and keep the values loaded or set by initRow.
const QStringList kFields{"skno",   "skname", "xh",      "shift",   "hotkey", "stopflag",
                          "jfflag", "zlflag", "btnflag", "sysflag", "score"};
}

TfrmSkType::TfrmSkType(QWidget *parent) : TfrmModalBase(parent)
{
    setObjectName(QStringLiteral("frmSkType"));
    setWindowTitle(QStringLiteral("零售收款方式"));
    auto *bar = new QHBoxLayout;
    AddEditButtons(this, bar, btnAppend, btnMdy, btnDel, btnSave, btnCancel, &btnClose);
    bar->addStretch(1);

    qry = new RecordTable(this);
    QList<RecordField> defs;
    for (const QString &f : kFields)
        defs << RecordField{f, f == "xh" || f == "score" ? FieldType::Float : FieldType::Text};
    qry->setFields(defs);
    grid = new DataGrid(this);
    grid->setObjectName(QStringLiteral("grid"));
    // The grid lists only five fields; the flags are edited through the checkboxes.
    grid->setColumns({GridColumn("skno", "方式编码", 80), GridColumn("skname", "方式名称", 110),
                      GridColumn("xh", "排序号", 60), GridColumn("shift", "Shift", 50),
                      GridColumn("hotkey", "Key", 50)});
    grid->setTable(qry);
    grid->setMinimumSize(360, 300);
    auto *listBox = new QGroupBox(QStringLiteral("收款方式列表"), this);
    (new QVBoxLayout(listBox))->addWidget(grid);

    edtNo = new QLineEdit(this);
    edtNo->setObjectName(QStringLiteral("edtNo"));
    edtNo->setMaxLength(20);
    edtName = new QLineEdit(this);
    edtName->setObjectName(QStringLiteral("edtName"));
    edtName->setMaxLength(50);
    edtXh = new NumberEdit(0, this);
    edtXh->setObjectName(QStringLiteral("edtXh"));
    cboShift = new QComboBox(this);
    cboShift->setObjectName(QStringLiteral("cboShift"));
    // The empty first item stands for no modifier, as the empty first key item stands for no
    // hotkey; showRow falls back to these for an unknown value.
    cboShift->addItems({QString(), QStringLiteral("Shift"), QStringLiteral("Alt"), QStringLiteral("Ctrl")});
    cboKey = new QComboBox(this);
    cboKey->setObjectName(QStringLiteral("cboKey"));
    cboKey->addItem(QString());
    for (int i = 1; i <= 12; ++i)
        cboKey->addItem(QStringLiteral("F%1").arg(i));
    chkStop = new QCheckBox(QStringLiteral("停用"), this);
    chkStop->setObjectName(QStringLiteral("chkStop"));
    chkJf = new QCheckBox(QStringLiteral("不计积分"), this);
    chkJf->setObjectName(QStringLiteral("chkJf"));
    chkZl = new QCheckBox(QStringLiteral("不允许找零"), this);
    chkZl->setObjectName(QStringLiteral("chkZl"));

    auto *page = new QWidget;
    auto *form = new QGridLayout(page);
    form->setVerticalSpacing(12);
    form->addWidget(new QLabel(QStringLiteral("方式编码"), page), 0, 0);
    form->addWidget(edtNo, 0, 1, 1, 2);
    form->addWidget(new QLabel(QStringLiteral("方式名称"), page), 1, 0);
    form->addWidget(edtName, 1, 1, 1, 2);
    form->addWidget(new QLabel(QStringLiteral("排序号"), page), 2, 0);
    form->addWidget(edtXh, 2, 1, 1, 2);
    form->addWidget(new QLabel(QStringLiteral("快捷键"), page), 3, 0);
    form->addWidget(cboShift, 3, 1);
    form->addWidget(cboKey, 3, 2);
    form->addWidget(chkStop, 4, 1);
    form->addWidget(chkJf, 5, 1);
    form->addWidget(chkZl, 6, 1);
    form->setRowStretch(7, 1);
    setTabOrder(edtNo, edtName);
    setTabOrder(edtName, edtXh);
    setTabOrder(edtXh, cboShift);
    setTabOrder(cboShift, cboKey);
    auto *pages = new QTabWidget(this);
    pages->addTab(page, QStringLiteral("基本信息"));

    auto *title = new QLabel(QStringLiteral("零售收款方式"), this);
    QFont tf = title->font();
    tf.setPixelSize(20);
    tf.setBold(true);
    title->setFont(tf);
    auto *body = new QHBoxLayout;
    body->addWidget(listBox, 3);
    body->addWidget(pages, 2);
    auto *v = new QVBoxLayout(this);
    v->addLayout(bar);
    v->addWidget(title);
    v->addLayout(body, 1);

    rows = new RowEditor(qry, grid, QStringLiteral("skno"), this);
    rows->setButtons(btnAppend, btnMdy, btnSave, btnCancel);
    rows->focusFields = {
        {QStringLiteral("skno"), edtNo}, {QStringLiteral("skname"), edtName}, {QStringLiteral("hotkey"), cboKey}};
    rows->reload = [this] { reload(); };
    // A new row gets the default sort number, all flags F except btnflag T, and score 0; the code
    // and name stay empty for the user to fill in.
    rows->initRow = [this](int row) {
        const PayMethodRow d;
        qry->setValue(row, QStringLiteral("xh"), d.xh);
        for (const char *f : {"stopflag", "jfflag", "zlflag", "btnflag", "sysflag"})
            qry->setValue(row, QLatin1String(f),
                          f == QLatin1String("btnflag") ? QStringLiteral("T") : QStringLiteral("F"));
        qry->setValue(row, QStringLiteral("score"), 0);
    };
    // Every field is written back, including the ones without a widget. An empty original key
    // saves as an add, otherwise as a modify of that code.
    rows->store = [this](int row, const QString &original) {
        PayMethodRow r;
        r.skno = qry->text(row, QStringLiteral("skno"));
        r.skname = qry->text(row, QStringLiteral("skname"));
        r.xh = int(qry->number(row, QStringLiteral("xh")));
        r.shift = qry->text(row, QStringLiteral("shift"));
        r.hotkey = qry->text(row, QStringLiteral("hotkey"));
        r.stopflag = qry->text(row, QStringLiteral("stopflag"));
        r.jfflag = qry->text(row, QStringLiteral("jfflag"));
        r.zlflag = qry->text(row, QStringLiteral("zlflag"));
        r.btnflag = qry->text(row, QStringLiteral("btnflag"));
        r.sysflag = qry->text(row, QStringLiteral("sysflag"));
        r.score = qry->number(row, QStringLiteral("score"));
        return PayMethodData::Save(r, original.isEmpty() ? EditMode::Add : EditMode::Modify);
    };

    connect(grid, &DataGrid::currentRowChanged, this, &TfrmSkType::showRow);
    connect(rows, &RowEditor::stateChanged, this, &TfrmSkType::stateChanged);
    // textEdited and activated fire only on user input, not on setText or setCurrentIndex, so
    // showRow filling these widgets records no edit.
    connect(edtNo, &QLineEdit::textEdited, this, [this](const QString &t) { fieldEdited("skno", t); });
    connect(edtName, &QLineEdit::textEdited, this, [this](const QString &t) { fieldEdited("skname", t); });
    connect(edtXh, &QLineEdit::textEdited, this, [this] { fieldEdited("xh", edtXh->variant()); });
    connect(cboShift, &QComboBox::activated, this, [this] { fieldEdited("shift", cboShift->currentText()); });
    connect(cboKey, &QComboBox::activated, this, [this] { fieldEdited("hotkey", cboKey->currentText()); });
    // QCheckBox::toggled also fires on setChecked, hence the m_showing check. The field name is a
    // string literal, so capturing the pointer stays valid.
    auto flagBox = [this](QCheckBox *box, const char *field) {
        connect(box, &QCheckBox::toggled, this, [this, field](bool on) {
            if (!m_showing)
                fieldEdited(field, on ? QStringLiteral("T") : QStringLiteral("F"));
        });
    };
    flagBox(chkStop, "stopflag");
    flagBox(chkJf, "jfflag");
    flagBox(chkZl, "zlflag");
    // After Append the edited row is the new one, so showRow shows its defaults before focus goes
    // to the code.
    connect(btnAppend, &QPushButton::clicked, this, [this] {
        rows->Append();
        showRow();
        edtNo->setFocus();
    });
    connect(btnMdy, &QPushButton::clicked, this, [this] {
        // The code field is read-only outside insertion, so focus goes to the name.
        if (rows->Edit())
            edtName->setFocus();
    });
    connect(btnDel, &QPushButton::clicked, this, &TfrmSkType::btnDelClick);
    // Save and cancel both re-show the row, so the form matches the grid's current row once
    // editing ends.
    connect(btnSave, &QPushButton::clicked, this, [this] {
        rows->Post();
        showRow();
    });
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        rows->Cancel();
        showRow();
    });
    connect(btnClose, &QPushButton::clicked, this, &TfrmSkType::close);
    keyPreview()->setEnterMovesOn(true);

    // The first load, then the form filled for whichever row is current (blank when there are
    // none).
    rows->Refresh(QString());
    showRow();
}

void TfrmSkType::reload()
{
    QList<QVariantList> list;
    for (const PayMethodRow &r : PayMethodData::Rows())
        list << QVariantList{r.skno,   r.skname, r.xh,      r.shift,   r.hotkey, r.stopflag,
                             r.jfflag, r.zlflag, r.btnflag, r.sysflag, r.score};
    qry->loadRows(kFields, list);
}

void TfrmSkType::showRow()
{
    // While editing, the form follows the edited row, not the grid cursor; with no row (-1) every
    // field is blank.
    const int row = rows->editing() ? rows->editedRow() : grid->currentRow();
    auto text = [&](const char *f) { return row < 0 ? QString() : qry->text(row, QLatin1String(f)); };
    m_showing = true;
    edtNo->setText(text("skno"));
    edtName->setText(text("skname"));
    edtXh->setVariant(row < 0 ? QVariant() : qry->value(row, QStringLiteral("xh")));
    // MatchFixedString ignores case. A value not in the list gives -1, which is shown as the empty
    // first item.
    cboShift->setCurrentIndex(qMax(0, cboShift->findText(text("shift"), Qt::MatchFixedString)));
    cboKey->setCurrentIndex(qMax(0, cboKey->findText(text("hotkey"), Qt::MatchFixedString)));
    // A box is ticked only for exact T; F, empty or any other text leaves it clear.
    chkStop->setChecked(text("stopflag") == QLatin1String("T"));
    chkJf->setChecked(text("jfflag") == QLatin1String("T"));
    chkZl->setChecked(text("zlflag") == QLatin1String("T"));
    // Cash takes no key, is never stopped and always gives change.
    const bool cash = text("skno").compare(QLatin1String("CASH"), Qt::CaseInsensitive) == 0;
    // For a code of CASH in any case, the hotkey boxes are disabled and greyed, and the change and
    // stop boxes are disabled. The values already in the row are left as they are.
    for (QComboBox *c : {cboShift, cboKey}) {
        c->setEnabled(!cash);
        c->setStyleSheet(cash ? QStringLiteral("background:#e0e0e0") : QString());
    }
    chkZl->setEnabled(!cash);
    chkStop->setEnabled(!cash);
    m_showing = false;
    // Called here too, so the code field's read-only state matches the row just shown.
    stateChanged();
}

// When rows->Edit refuses, the value is not written to the row; otherwise it goes into the edited
// row.
void TfrmSkType::fieldEdited(const char *field, const QVariant &value)
{
    if (!rows->Edit())
        return;
    qry->setValue(rows->editedRow(), QLatin1String(field), value);
}

void TfrmSkType::stateChanged()
{
    // The code is the RowEditor key, so it can be typed only for a row being inserted; in other
    // states it is read-only and grey.
    const bool inserting = rows->state() == RowEditor::State::Insert;
    edtNo->setReadOnly(!inserting);
    edtNo->setStyleSheet(inserting ? QString() : QStringLiteral("background:#e0e0e0"));
}

void TfrmSkType::btnDelClick()
{
    // The payment-method code is passed as the key; showRow then shows whichever row is current
    // afterwards.
    rows->DeleteCurrent([](const QString &key, const Answers &yes) { return PayMethodData::Delete(key, yes); });
    showRow();
}

void TfrmSkType::reject()
{
    // Closing goes through only when rows->MayClose agrees.
    if (rows->MayClose())
        TfrmModalBase::reject();
}
