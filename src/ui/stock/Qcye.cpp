/*
 * An editor for opening stock balances: one grid row per goods code, with an opening quantity and
 * amount, edited through a RowEditor keyed by spno. The RowEditor callbacks do three jobs. reload
 * fills qry from QcyeData::List and shows lblFrozen when QcyeData::Frozen says so. initRow zeroes
 * a new row, and store writes a row through QcyeData::Store. The edit hook on qry sends each cell
 * change through rows, and a changed spno through spnoEdited. spnoEdited turns the typed text into
 * a goods code by lookup or the picker, and setGoods copies that goods' name, model, unit and
 * barcode into the row. The buttons, F1, F2, Enter and CanClosePage all act through rows.
 */
#include "Qcye.h"

#include "CoreCall.h"
#include "ImportDlg.h"
#include "DBFun.h"
#include "DataGrid.h"
#include "GoodsData.h"
#include "QcyeData.h"
#include "RecordTable.h"
#include "RowEditor.h"
#include "ScreenRegistry.h"
#include "SelGoods.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

JXC_REGISTER_SCREEN(TfrmQcye);

TfrmQcye::TfrmQcye(QWidget *parent) : TfrmInBase(parent)
{
    setObjectName(QStringLiteral("frmQcye"));
    setWindowTitle(QStringLiteral("期初余额"));
    auto *bar = new QHBoxLayout;
    AddEditButtons(this, bar, btnAppend, btnMdy, btnDel, btnSave, btnCancel);
    // After an import finishes, the rows are read again so the imported balances appear.
    AddImportButtons(this, bar, ImportKind::Opening, [this] { rows->Refresh(QString()); });
    bar->addStretch(1);

    auto *title = new QLabel(QStringLiteral("期初余额"), this);
    QFont big = title->font();
    big.setPixelSize(22);
    big.setBold(true);
    title->setFont(big);
    title->setAlignment(Qt::AlignCenter);
    // Its visibility is set on each reload from QcyeData::Frozen.
    lblFrozen = new QLabel(QStringLiteral("系统已开始业务，期初余额不能再修改"), this);
    lblFrozen->setObjectName(QStringLiteral("lblFrozen"));
    lblFrozen->setStyleSheet(QStringLiteral("color:#c00000"));
    lblFrozen->setAlignment(Qt::AlignCenter);

    qry = new RecordTable(this);
    qry->setFields({{QStringLiteral("spno")},
                    {QStringLiteral("qcsl"), FieldType::Float},
                    {QStringLiteral("qcje"), FieldType::Float},
                    {QStringLiteral("spname")},
                    {QStringLiteral("spmodal")},
                    {QStringLiteral("spdw")},
                    {QStringLiteral("barcode")}});
    grid = new DataGrid(this);
    grid->setObjectName(QStringLiteral("grid"));
    // Only code, quantity and amount are editable; the other columns are filled by setGoods from
    // the goods record.
    grid->setColumns({GridColumn("spno", "商品编码", 120).editing(), GridColumn("spname", "商品名称", 120),
                      GridColumn("spmodal", "商品型号", 120), GridColumn("spdw", "商品单位", 60),
                      GridColumn("barcode", "商品条码", 120), GridColumn("qcsl", "期初数量", 100).editing(),
                      GridColumn("qcje", "期初金额", 100, "0.00").editing()});
    grid->setReadOnly(false);
    grid->setDefaultRowHeight(25);
    grid->setTable(qry);
    auto *box =
        new QGroupBox(QStringLiteral("商品列表(输入商品编码、名称、型号、简码或条码回车；F1获取焦点；F2选择)"), this);
    (new QVBoxLayout(box))->addWidget(grid);

    auto *v = new QVBoxLayout(this);
    v->addLayout(bar);
    v->addWidget(title);
    v->addWidget(lblFrozen);
    v->addWidget(box, 1);

    rows = new RowEditor(qry, grid, QStringLiteral("spno"), this);
    rows->setButtons(btnAppend, btnMdy, btnSave, btnCancel);
    rows->reload = [this] {
        QSqlQuery q = QcyeData::List();
        qry->load(q);
        lblFrozen->setVisible(QcyeData::Frozen());
    };
    rows->initRow = [this](int row) {
        // A new row starts with quantity and amount at 0 rather than empty.
        qry->setValue(row, QStringLiteral("qcsl"), 0.0);
        qry->setValue(row, QStringLiteral("qcje"), 0.0);
    };
    // Store receives the original key along with the row's current code, quantity and amount.
    rows->store = [this](int row, const QString &original) {
        return QcyeData::Store(original,
                               {qry->text(row, QStringLiteral("spno")), qry->number(row, QStringLiteral("qcsl")),
                                qry->number(row, QStringLiteral("qcje"))});
    };
    // Returning true accepts the value and returning false refuses it. An unchanged value is
    // accepted without starting an edit, except an empty goods code.
    qry->setEditHook([this](int row, int field, QVariant &value) {
        const bool spno = qry->field(field).name == QLatin1String("spno");
        // An empty goods code opens the picker even when it stays empty.
        if (!rows->Changes(row, field, value) && !(spno && value.toString().trimmed().isEmpty()))
            return true;
        // If the row cannot enter edit mode, the value is refused and the cell keeps its content.
        if (!rows->Edit())
            return false;
        return spno ? spnoEdited(row, value) : true;
    });

    connect(btnAppend, &QPushButton::clicked, this, [this] {
        CoreCall(
            this,
            [this] {
                rows->Append();
                // The cursor goes to column 0, the goods code, of the new row, so typing starts
                // with the code.
                grid->setCurrentIndex(grid->model()->index(grid->currentRow(), 0));
                grid->setFocus();
            },
            QStringLiteral("保存失败"));
    });
    connect(btnMdy, &QPushButton::clicked, this, [this] {
        if (rows->Edit())
            grid->setFocus();
    });
    connect(btnDel, &QPushButton::clicked, this, &TfrmQcye::btnDelClick);
    connect(btnSave, &QPushButton::clicked, this, [this] {
        grid->setFocus();
        // A value still in the cell editor is stored first.
        CoreCall(
            this, [this] { rows->Post(); }, QStringLiteral("保存失败"));
    });
    connect(btnCancel, &QPushButton::clicked, this, [this] { rows->Cancel(); });

    CoreCall(this, [this] { rows->Refresh(QString()); });
}

void TfrmQcye::setGoods(int row, const QString &spno)
{
    // An empty code skips the lookup, and the name, model, unit and barcode are cleared along with
    // it.
    const std::optional<GoodsRow> g = spno.isEmpty() ? std::nullopt : GoodsData::Load(spno);
    qry->setValue(row, QStringLiteral("spno"), spno);
    qry->setValue(row, QStringLiteral("spname"), g ? g->spname : QString());
    qry->setValue(row, QStringLiteral("spmodal"), g ? g->spmodal : QString());
    qry->setValue(row, QStringLiteral("spdw"), g ? g->spdw : QString());
    qry->setValue(row, QStringLiteral("barcode"), g ? g->barcode : QString());
}

bool TfrmQcye::spnoEdited(int row, QVariant &value)
{
    const QString text = value.toString().trimmed();
    // Confirming the same non-empty code again is accepted as is, without a lookup or the picker.
    if (text == qry->text(row, QStringLiteral("spno")) && !text.isEmpty())
        return true;
    QString code;
    if (text.isEmpty()) {
        // An empty cell opens the picker unfiltered; cancelling it refuses the edit.
        if (!TfrmSelGoods::Pick(this, QString(), &code))
            return false;
    } else {
        // FindGoods returns a match count; an empty optional means the lookup itself failed. With
        // several matches the picker opens filtered by the typed text, and with one match the code
        // FindGoods wrote is used.
        const std::optional<int> found = CoreValue<int>(this, [&] { return DBFun::FindGoods(text, code); });
        if (!found)
            return false;
        if (*found == 0)
            code.clear(); // nothing matches: the code is emptied
        else if (*found > 1 && !TfrmSelGoods::Pick(this, text, &code))
            return false;
    }
    if (!CoreCall(this, [&] { setGoods(row, code); }))
        return false;
    // The cell receives the resolved code rather than the typed text, so a name or barcode typed
    // into it is never stored as spno.
    value = code;
    return true;
}

void TfrmQcye::PickGoods()
{
    QString code;
    // F2 does nothing on an empty list or when the row cannot be edited; otherwise the chosen
    // goods go into the row being edited.
    if (qry->rows() == 0 || !rows->Edit() || !TfrmSelGoods::Pick(this, QString(), &code))
        return;
    CoreCall(this, [&] { setGoods(rows->editedRow(), code); });
}

void TfrmQcye::btnDelClick()
{
    CoreCall(
        this,
        [this] {
            // The key and the user's answers come from RowEditor and are passed straight to
            // QcyeData::Delete.
            rows->DeleteCurrent([](const QString &key, const Answers &yes) { return QcyeData::Delete(key, yes); });
        },
        QStringLiteral("删除失败"));
}

bool TfrmQcye::CanClosePage()
{
    // When RowEditor refuses to close, the page stays open with its data; only after its consent
    // is the table closed.
    if (!rows->MayClose())
        return false;
    qry->close();
    return true;
}

bool TfrmQcye::FormKeyDown(QKeyEvent *e)
{
    if (e->key() == Qt::Key_F1) {
        grid->setFocus();
        return true;
    }
    // Enter is consumed only when RowEditor reports that it handled it in the grid; otherwise it
    // falls through with false.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && rows->EnterInGrid())
        return true;
    if (e->key() == Qt::Key_F2) {
        PickGoods();
        return true;
    }
    return false;
}
