/*
 * Member type editor: a grid over qry on the left and unbound fields on the right, with RowEditor
 * rows holding the add, edit, save and cancel state. showRow copies the edited row, or else the
 * grid's current row, into the fields. Each user edit goes through fieldEdited, which starts
 * editing and writes the value into qry. store later reads the row back from qry into a
 * MemberTypeRow for MemberTypeData::Save. The combos hold mode codes as item data, so qry keeps
 * codes rather than captions, and closing passes through rows->MayClose.
 */
#include "MemberType.h"

#include "DataGrid.h"
#include "KeyPreview.h"
#include "MemberTypeData.h"
#include "NumberEdit.h"
#include "RecordTable.h"
#include "RowEditor.h"
#include "ScreenRegistry.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

JXC_REGISTER_SCREEN(TfrmMemberType);

namespace {
// Each pair is a code and a caption: the caption is shown and the code is stored as item data,
// which showRow finds by findData and fieldEdited writes back.
void fillModes(QComboBox *box, const QList<QPair<QString, QString>> &modes)
{
    for (const auto &m : modes)
        box->addItem(m.second, m.first);
}
} // namespace

TfrmMemberType::TfrmMemberType(QWidget *parent) : TfrmModalBase(parent)
{
    setObjectName(QStringLiteral("frmMemberType"));
    setWindowTitle(QStringLiteral("会员类型"));
    auto *bar = new QHBoxLayout;
    AddEditButtons(this, bar, btnAppend, btnMdy, btnDel, btnSave, btnCancel, &btnExit);
    bar->addStretch(1);

    qry = new RecordTable(this);
    grid = new DataGrid(this);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setColumns({GridColumn("typeno", "类型编码", 90), GridColumn("typename", "类型名称", 140)});
    grid->setTable(qry);
    grid->setMinimumSize(260, 300);
    auto *listBox = new QGroupBox(QStringLiteral("会员类型列表"), this);
    (new QVBoxLayout(listBox))->addWidget(grid);

    edtTypeno = new QLineEdit(this);
    edtTypeno->setObjectName(QStringLiteral("edtTypeno"));
    edtTypeno->setMaxLength(20);
    edtTypename = new QLineEdit(this);
    edtTypename->setObjectName(QStringLiteral("edtTypename"));
    edtTypename->setMaxLength(50);
    cboZktype = new QComboBox(this);
    cboZktype->setObjectName(QStringLiteral("cboZktype"));
    fillModes(cboZktype, MemberTypeData::PricingModes());
    edtZkd = new NumberEdit(4, this);
    edtZkd->setObjectName(QStringLiteral("edtZkd"));
    // Discounts and points rates cannot be typed as negative.
    edtZkd->setAllowNegative(false);
    cboJftype = new QComboBox(this);
    cboJftype->setObjectName(QStringLiteral("cboJftype"));
    fillModes(cboJftype, MemberTypeData::PointsModes());
    edtJfrate = new NumberEdit(2, this);
    edtJfrate->setObjectName(QStringLiteral("edtJfrate"));
    edtJfrate->setAllowNegative(false);

    auto *page = new QWidget;
    auto *form = new QGridLayout(page);
    form->setVerticalSpacing(12);
    const QList<QPair<QString, QWidget *>> fields = {
        {QStringLiteral("类型编码"), edtTypeno}, {QStringLiteral("类型名称"), edtTypename},
        {QStringLiteral("使用方式"), cboZktype}, {QStringLiteral("商品折扣"), edtZkd},
        {QStringLiteral("积分类型"), cboJftype}, {QStringLiteral("消费积分"), edtJfrate}};
    // Labels go in column 0 and widgets in column 1, and the tab order follows the list order.
    for (int i = 0; i < fields.size(); ++i) {
        form->addWidget(new QLabel(fields[i].first, page), i, 0);
        form->addWidget(fields[i].second, i, 1);
        fields[i].second->setMinimumWidth(180);
        if (i > 0)
            setTabOrder(fields[i - 1].second, fields[i].second);
    }
    // Row 5 holds the last field, 消费积分, so this note sits beside it.
    form->addWidget(new QLabel(QStringLiteral("（？元积1分）"), page), 5, 2);
    // Stretch on the row after the last field keeps the fields at the top of the page.
    form->setRowStretch(int(fields.size()), 1);
    auto *pages = new QTabWidget(this);
    pages->addTab(page, QStringLiteral("基本信息"));

    auto *body = new QHBoxLayout;
    body->addWidget(listBox, 1);
    body->addWidget(pages, 1);
    auto *v = new QVBoxLayout(this);
    v->addLayout(bar);
    v->addLayout(body, 1);

    // RowEditor identifies rows by their typeno column.
    rows = new RowEditor(qry, grid, QStringLiteral("typeno"), this);
    rows->setButtons(btnAppend, btnMdy, btnSave, btnCancel);
    rows->focusFields = {{QStringLiteral("typeno"), edtTypeno},
                         {QStringLiteral("typename"), edtTypename},
                         {QStringLiteral("zktype"), cboZktype},
                         {QStringLiteral("jftype"), cboJftype}};
    // Each reload replaces qry's rows with MemberTypeData::List.
    rows->reload = [this] {
        QSqlQuery q = MemberTypeData::List();
        qry->load(q);
    };
    // A new row starts with the modes, discount and rate of a default MemberTypeRow, so a type
    // saved without touching them gets those values.
    rows->initRow = [this](int row) {
        const MemberTypeRow defaults;
        qry->setValue(row, QStringLiteral("zktype"), defaults.zktype);
        qry->setValue(row, QStringLiteral("zkd"), defaults.zkd);
        qry->setValue(row, QStringLiteral("jftype"), defaults.jftype);
        qry->setValue(row, QStringLiteral("jfrate"), defaults.jfrate);
    };
    // An empty original key means the row was appended, so it is added; a row that had a code,
    // such as "01", is modified.
    rows->store = [this](int row, const QString &original) {
        MemberTypeRow r;
        r.typeno = qry->text(row, QStringLiteral("typeno"));
        r.typename_ = qry->text(row, QStringLiteral("typename"));
        r.zktype = qry->text(row, QStringLiteral("zktype"));
        r.zkd = qry->number(row, QStringLiteral("zkd"));
        r.jftype = qry->text(row, QStringLiteral("jftype"));
        r.jfrate = qry->number(row, QStringLiteral("jfrate"));
        return MemberTypeData::Save(r, original.isEmpty() ? EditMode::Add : EditMode::Modify);
    };

    // Moving in the grid shows the new row, and showRow shows the row being edited while one is.
    connect(grid, &DataGrid::currentRowChanged, this, &TfrmMemberType::showRow);
    connect(rows, &RowEditor::stateChanged, this, &TfrmMemberType::stateChanged);
    // textEdited and activated fire only on user input, so showRow's setText and setCurrentIndex
    // do not start editing.
    connect(edtTypeno, &QLineEdit::textEdited, this, [this](const QString &t) { fieldEdited("typeno", t); });
    connect(edtTypename, &QLineEdit::textEdited, this, [this](const QString &t) { fieldEdited("typename", t); });
    connect(edtZkd, &QLineEdit::textEdited, this, [this] { fieldEdited("zkd", edtZkd->variant()); });
    connect(edtJfrate, &QLineEdit::textEdited, this, [this] { fieldEdited("jfrate", edtJfrate->variant()); });
    connect(cboZktype, &QComboBox::activated, this, [this] { fieldEdited("zktype", cboZktype->currentData()); });
    connect(cboJftype, &QComboBox::activated, this, [this] { fieldEdited("jftype", cboJftype->currentData()); });
    connect(btnAppend, &QPushButton::clicked, this, [this] {
        rows->Append();
        edtTypeno->setFocus();
    });
    connect(btnMdy, &QPushButton::clicked, this, [this] {
        // Focus moves only when editing could start.
        if (rows->Edit())
            edtTypename->setFocus();
    });
    connect(btnDel, &QPushButton::clicked, this, &TfrmMemberType::btnDelClick);
    connect(btnSave, &QPushButton::clicked, this, [this] { rows->Post(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        // After a cancel, the fields are read again from qry to drop what was typed.
        rows->Cancel();
        showRow();
    });
    connect(btnExit, &QPushButton::clicked, this, &TfrmMemberType::close);
    keyPreview()->setEnterMovesOn(true);

    // The first load fills the grid, and the fields then show its current row.
    rows->Refresh(QString());
    showRow();
}

void TfrmMemberType::showRow()
{
    const int row = rows->editing() ? rows->editedRow() : grid->currentRow();
    // With no row, as in an empty grid, every field shows blank.
    auto text = [&](const char *f) { return row < 0 ? QString() : qry->text(row, QLatin1String(f)); };
    edtTypeno->setText(text("typeno"));
    edtTypename->setText(text("typename"));
    // A code the combo lacks, or an empty one, gives index -1, so the combo shows nothing.
    cboZktype->setCurrentIndex(cboZktype->findData(text("zktype")));
    cboJftype->setCurrentIndex(cboJftype->findData(text("jftype")));
    edtZkd->setVariant(row < 0 ? QVariant() : qry->value(row, QStringLiteral("zkd")));
    edtJfrate->setVariant(row < 0 ? QVariant() : qry->value(row, QStringLiteral("jfrate")));
    stateChanged();
}

void TfrmMemberType::fieldEdited(const char *field, const QVariant &value)
{
    // The fields are bound to the current row: a change starts editing it.
    if (!rows->Edit())
        return;
    qry->setValue(rows->editedRow(), QLatin1String(field), value);
}

void TfrmMemberType::stateChanged()
{
    // The code can be typed only into a new row.
    const bool inserting = rows->state() == RowEditor::State::Insert;
    edtTypeno->setReadOnly(!inserting);
    // The grey background marks the code as read-only.
    edtTypeno->setStyleSheet(inserting ? QString() : QStringLiteral("background:#e0e0e0"));
}

void TfrmMemberType::btnDelClick()
{
    // RowEditor deletes the current row through MemberTypeData::Delete with its key and the user's
    // answers; the fields then show whatever row is now current.
    rows->DeleteCurrent([](const QString &key, const Answers &yes) { return MemberTypeData::Delete(key, yes); });
    showRow();
}

void TfrmMemberType::reject()
{
    // When MayClose refuses, the dialog stays open.
    if (rows->MayClose())
        TfrmModalBase::reject();
}
