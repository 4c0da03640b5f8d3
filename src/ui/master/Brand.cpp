/*
 * Builds the brand dialog: an editable grid over a RecordTable, with a RowEditor wired to the
 * toolbar buttons. The RowEditor keeps the row states and calls the two lambdas installed here.
 * reload fills the table from BrandData::List, and store saves one row through BrandData::Save. An
 * edit hook on the table decides, for each typed value, whether to accept it, refuse it or first
 * put the row into editing.
 */
#include "Brand.h"

#include "BrandData.h"
#include "DataGrid.h"
#include "RecordTable.h"
#include "RowEditor.h"
#include "ScreenRegistry.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

JXC_REGISTER_SCREEN(TfrmBrand);

TfrmBrand::TfrmBrand(QWidget *parent) : TfrmModalBase(parent)
{
    setObjectName(QStringLiteral("frmBrand"));
    setWindowTitle(QStringLiteral("品牌设置"));
    auto *bar = new QHBoxLayout;
    AddEditButtons(this, bar, btnAppend, btnMdy, btnDel, btnSave, btnCancel, &btnExit);
    bar->addStretch(1);

    qry = new RecordTable(this);
    grid = new DataGrid(this);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setColumns(
        {GridColumn("brandno", "品牌编码", 140).editing(), GridColumn("brandname", "品牌名称", 260).editing()});
    grid->setReadOnly(false);
    grid->setTable(qry);
    grid->setMinimumSize(460, 400);

    auto *v = new QVBoxLayout(this);
    v->addLayout(bar);
    v->addWidget(grid, 1);

    rows = new RowEditor(qry, grid, QStringLiteral("brandno"), this);
    rows->wireGridButtons(btnAppend, btnMdy, btnSave, btnCancel);
    rows->reload = [this] {
        QSqlQuery q = BrandData::List();
        qry->load(q);
    };
    // An empty original key marks a row that was never stored, so it is added; any other row is
    // modified.
    rows->store = [this](int row, const QString &original) {
        return BrandData::Save({qry->text(row, QStringLiteral("brandno")), qry->text(row, QStringLiteral("brandname"))},
                               original.isEmpty() ? EditMode::Add : EditMode::Modify);
    };
    // A stored brand keeps its code; typing into a browsed row starts editing it.
    qry->setEditHook([this](int row, int field, QVariant &value) {
        // When RowEditor::Changes reports no change, the value is accepted without starting an
        // edit.
        if (!rows->Changes(row, field, value))
            return true;
        // Refusing the value keeps the code of any row not being inserted, so only a new row takes
        // a code.
        if (qry->field(field).name == QLatin1String("brandno") && rows->state() != RowEditor::State::Insert)
            return false;
        // Any other change is accepted only if the row could enter editing.
        return rows->Edit();
    });

    connect(btnDel, &QPushButton::clicked, this, &TfrmBrand::btnDelClick);
    connect(btnExit, &QPushButton::clicked, this, &TfrmBrand::close);

    // Fills the grid once while the dialog is built.
    rows->Refresh(QString());
}

void TfrmBrand::btnDelClick()
{
    rows->DeleteCurrent([](const QString &key, const Answers &yes) { return BrandData::Delete(key, yes); });
}

bool TfrmBrand::FormKeyDown(QKeyEvent *e)
{
    // Only Return or Enter counts as handled, and only when the RowEditor consumed it; every other
    // key passes on.
    return (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && rows->EnterInGrid();
}

void TfrmBrand::reject()
{
    // When MayClose refuses, the dialog stays open.
    if (rows->MayClose())
        TfrmModalBase::reject();
}
