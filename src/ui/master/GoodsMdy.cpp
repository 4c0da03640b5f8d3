/*
 * Builds the goods dialog, copies a catalogue row into its fields, and on save runs
 * GoodsData::Save under CheckedRun, then writes the stored row back into the target list. The
 * caller sets the target with setTargetQuery and the mode with setEditMode before exec, and
 * btnSaveClick reads both. In Modify mode a successful save closes the dialog with accept. In Add
 * mode the fields are refilled from GoodsData::NextAfterAdd and focus goes back to the code field
 * for the next item. m_fieldOf maps the spno, spname and typeno columns to their fields, so
 * CheckedRun can focus the field a refusal names.
 */
#include "GoodsMdy.h"

#include "CheckedRun.h"
#include "CoreCall.h"
#include "KeyPreview.h"
#include "MasterScreen.h"
#include "NumberEdit.h"
#include "PickerEdit.h"
#include "RecordTable.h"
#include "ScreenRegistry.h"
#include "SelBrand.h"
#include "SelGoodsType.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

JXC_REGISTER_SCREEN(TfrmGoodsMdy);

TfrmGoodsMdy::TfrmGoodsMdy(QWidget *parent) : TfrmModalBase(parent)
{
    setObjectName(QStringLiteral("frmGoodsMdy"));
    setWindowTitle(QStringLiteral("商品信息"));

    // These three helpers create each field with this dialog as parent and give it the object name
    // passed in, so every field can be found by name.
    auto text = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    auto number = [this](const char *name) {
        auto *e = new NumberEdit(2, this);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    auto picker = [this](const char *name) {
        auto *e = new PickerEdit(this);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    edtSpno = text("edtSpno");
    edtSpname = text("edtSpname");
    edtSpmodal = text("edtSpmodal");
    edtSpdw = text("edtSpdw");
    edtHlpcode = text("edtHlpcode");
    edtBarcode = text("edtBarcode");
    edtType = picker("edtType");
    edtBrand = picker("edtBrand");
    edtInprice = number("edtInprice");
    edtXsprice = number("edtXsprice");
    edtLsprice = number("edtLsprice");
    edtVipprice = number("edtVipprice");
    edtScore = number("edtScore");
    edtMm = text("edtMm");
    m_fieldOf = {{"spno", edtSpno}, {"spname", edtSpname}, {"typeno", edtType}};

    // Two fields a row, in the order Enter walks through them; the remark takes a whole row.
    const QList<QPair<QString, QWidget *>> fields = {
        {"商品编码", edtSpno},    {"商品名称", edtSpname},  {"商品型号", edtSpmodal}, {"商品单位", edtSpdw},
        {"拼音简码", edtHlpcode}, {"商品条码", edtBarcode}, {"商品类别", edtType},    {"品    牌", edtBrand},
        {"进货单价", edtInprice}, {"批发单价", edtXsprice}, {"零售单价", edtLsprice}, {"会员单价", edtVipprice},
        {"单品积分", edtScore}};
    QGridLayout *form = FieldGrid(this, fields, {edtSpno, edtSpname, edtType});
    // With two fields a row starting at row 0, the 13 fields fill rows 0 to 6, and (13 + 1) / 2 =
    // 7 is the first free row. The + 1 rounds an odd count up, so the remark never shares the last
    // field row.
    const int mmRow = int(fields.size() + 1) / 2;
    form->addWidget(new QLabel(QStringLiteral("备    注"), this), mmRow, 0);
    form->addWidget(edtMm, mmRow, 1, 1, 3);
    // The remark is added outside FieldGrid, so it is linked into the tab chain by hand, right
    // after the points field.
    setTabOrder(edtScore, edtMm);

    btnSave = new QPushButton(QStringLiteral("保存(&S)"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnClose = new QPushButton(QStringLiteral("关闭(&E)"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    for (QPushButton *b : {btnSave, btnClose}) {
        // Enter moves between fields through keyPreview, so no button may become the default and
        // take that Enter as a click.
        b->setAutoDefault(false);
        b->setMinimumWidth(90);
    }
    setTabOrder(edtMm, btnSave);
    setTabOrder(btnSave, btnClose);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnClose);

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(16, 16, 16, 12);
    v->addLayout(form);
    v->addSpacing(8);
    v->addLayout(buttons);

    // The category is required: Backspace and Delete do not empty it (they do the brand).
    edtType->installEventFilter(this);
    connect(edtType, &PickerEdit::pickRequested, this, &TfrmGoodsMdy::edtTypeButtonClick);
    connect(edtBrand, &PickerEdit::pickRequested, this, &TfrmGoodsMdy::edtBrandButtonClick);
    connect(btnSave, &QPushButton::clicked, this, &TfrmGoodsMdy::btnSaveClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    keyPreview()->setEnterMovesOn(true);
    // Starts from an empty row: every text and number field is blank and both pickers are cleared.
    ClearInput(GoodsRow());
}

bool TfrmGoodsMdy::eventFilter(QObject *watched, QEvent *event)
{
    // Swallowing these two keys on the category picker keeps a picked category from being erased.
    // Every other key, and every other watched object, goes on to the base class.
    if (watched == edtType && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Backspace || key == Qt::Key_Delete)
            return true;
    }
    return TfrmModalBase::eventFilter(watched, event);
}

void TfrmGoodsMdy::setTargetQuery(RecordTable *table, int row)
{
    // The table is not owned here and may be null, in which case btnSaveClick only stores the row.
    // The row is replaced by the appended row index when adding.
    m_table = table;
    m_row = row;
}

void TfrmGoodsMdy::setEditMode(EditMode mode)
{
    m_mode = mode;
    // A goods code can be typed only when adding; a modified row keeps its code.
    edtSpno->setEnabled(mode == EditMode::Add);
}

void TfrmGoodsMdy::setCategory(const QString &code, const QString &name)
{
    edtType->setPicked(code, CodeNameText(code, name));
}

void TfrmGoodsMdy::showRow(const GoodsRow &g)
{
    edtSpno->setText(g.spno);
    edtSpname->setText(g.spname);
    edtSpmodal->setText(g.spmodal);
    edtSpdw->setText(g.spdw);
    edtHlpcode->setText(g.hlpcode);
    edtBarcode->setText(g.barcode);
    // An empty code clears the picker instead of showing a category text built from nothing.
    if (g.typeno.isEmpty())
        edtType->clearPicked();
    else
        setCategory(g.typeno, g.typename_);
    if (g.brandno.isEmpty())
        edtBrand->clearPicked();
    else
        edtBrand->setPicked(g.brandno, CodeNameText(g.brandno, g.brandname));
    ShowNumber(edtInprice, g.inprice);
    ShowNumber(edtXsprice, g.xsprice);
    ShowNumber(edtLsprice, g.lsprice);
    ShowNumber(edtVipprice, g.vipprice);
    ShowNumber(edtScore, g.score);
    edtMm->setText(g.mm);
}

void TfrmGoodsMdy::LoadGoods(const RecordTable &t, int row)
{
    // Both helpers read the named column of `row`; columns absent from the list come through as
    // whatever RecordTable returns for them.
    auto s = [&](const char *f) { return t.text(row, QLatin1String(f)); };
    auto n = [&](const char *f) { return t.number(row, QLatin1String(f)); };
    GoodsRow g;
    g.spno = s("spno");
    g.spname = s("spname");
    g.spmodal = s("spmodal");
    g.spdw = s("spdw");
    g.hlpcode = s("hlpcode");
    g.barcode = s("barcode");
    g.typeno = s("typeno");
    g.typename_ = s("typename");
    g.brandno = s("brandno");
    g.brandname = s("brandname");
    g.inprice = n("inprice");
    g.xsprice = n("xsprice");
    g.lsprice = n("lsprice");
    g.vipprice = n("vipprice");
    g.score = n("score");
    g.mm = s("mm");
    showRow(g);
}

GoodsRow TfrmGoodsMdy::fields() const
{
    GoodsRow g;
    g.spno = edtSpno->text();
    g.spname = edtSpname->text();
    g.spmodal = edtSpmodal->text();
    g.spdw = edtSpdw->text();
    g.hlpcode = edtHlpcode->text();
    g.barcode = edtBarcode->text();
    g.typeno = edtType->code();
    // The name is everything after the first ']' of the picker text: for "[01]饮料", indexOf gives 3
    // and mid(4) gives "饮料". With no ']' indexOf is -1 and mid(0) keeps the whole text, so a
    // cleared picker yields an empty name.
    g.typename_ = edtType->text().mid(edtType->text().indexOf(QLatin1Char(']')) + 1);
    g.brandno = edtBrand->code();
    g.brandname = edtBrand->text().mid(edtBrand->text().indexOf(QLatin1Char(']')) + 1);
    g.inprice = edtInprice->value();
    g.xsprice = edtXsprice->value();
    g.lsprice = edtLsprice->value();
    g.vipprice = edtVipprice->value();
    g.score = edtScore->value();
    g.mm = edtMm->text();
    return g;
}

void TfrmGoodsMdy::btnSaveClick()
{
    btnSave->setFocus(); // a value being typed reaches its field
    GoodsRow g = fields();
    bool stored = false;
    // stored turns true only after CheckedRun accepts the save. A refusal returns before the list
    // is touched, so the target never shows a row that was not stored.
    CoreCall(this, [&] {
        const CheckResult r = CheckedRun(
            this, [&](const Answers &yes) { return GoodsData::Save(g, m_mode, yes); }, m_fieldOf);
        if (!r.ok())
            return;
        stored = true;
        // The list shows the row as stored (prices rounded, the help code filled in).
        if (m_table) {
            // When adding, a new row is appended to the target and m_row is updated, so lastRow
            // reports it. When modifying, the row from setTargetQuery is used, and -1 skips the
            // refresh.
            if (m_mode == EditMode::Add)
                m_row = m_table->appendRow();
            if (m_row >= 0)
                RefreshListRow(m_table, m_row, GoodsData::ListRow(g.spno));
        }
    });
    // A refused or failed save leaves the dialog open with what the user typed.
    if (!stored)
        return;
    if (m_mode == EditMode::Modify) {
        accept();
        return;
    }
    // The next item starts from NextAfterAdd(g), so the values that carry over are already filled
    // in.
    ClearInput(GoodsData::NextAfterAdd(g));
    edtSpno->setFocus();
}

void TfrmGoodsMdy::ClearInput(const GoodsRow &next)
{
    showRow(next);
}

void TfrmGoodsMdy::edtTypeButtonClick()
{
    QString code, name;
    // Cancelling the picker leaves the current category unchanged.
    if (TfrmSelGoodsType::Pick(this, false, &code, &name))
        setCategory(code, name);
}

void TfrmGoodsMdy::edtBrandButtonClick()
{
    QString code, name;
    // Unlike the category, the brand picker is not filtered, so Backspace and Delete can still
    // empty it.
    if (TfrmSelBrand::Pick(this, &code, &name))
        edtBrand->setPicked(code, CodeNameText(code, name));
}
