/*
 * Vendor edit dialog built on TfrmRowDialog. The overridden hooks clear the fields, load them from
 * a list row, save them through SellerData::Save, reread the saved row into the list, and lock the
 * code outside insert. The category field is a PickerEdit that opens TfrmSelSellerType and offers
 * only leaf categories. The code of the last successful save is kept so that refreshRow rereads
 * exactly that vendor.
 */
#include "SellerMdy.h"

#include "MasterScreen.h"
#include "PickerEdit.h"
#include "RecordTable.h"
#include "ScreenRegistry.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "SelSellerType.h"

JXC_REGISTER_SCREEN(TfrmSellerMdy);

TfrmSellerMdy::TfrmSellerMdy(QWidget *parent) : TfrmRowDialog(parent)
{
    setObjectName(QStringLiteral("frmSellerMdy"));
    setWindowTitle(QStringLiteral("厂商详情"));
    // The helper makes a line edit with the given object name.
    auto text = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    edtSellerno = text("edtSellerno");
    edtSellername = text("edtSellername");
    edtHlpcode = text("edtHlpcode");
    edtType = new PickerEdit(this);
    edtType->setObjectName(QStringLiteral("edtType"));
    edtAddr = text("edtAddr");
    edtPhone = text("edtPhone");
    edtPsn = text("edtPsn");
    edtPostno = text("edtPostno");
    edtBank = text("edtBank");
    edtAccno = text("edtAccno");
    edtTaxno = text("edtTaxno");
    edtMm = text("edtMm");
    m_firstField = edtSellerno;
    // These entries map the column names sellerno, sellername and typeno to the editors that hold
    // them.
    m_fieldOf = {{"sellerno", edtSellerno}, {"sellername", edtSellername}, {"typeno", edtType}};

    const QList<QPair<QString, QWidget *>> fields = {
        {"厂商编码", edtSellerno}, {"厂商名称", edtSellername}, {"拼音简码", edtHlpcode}, {"厂商类别", edtType},
        {"地    址", edtAddr},     {"电    话", edtPhone},      {"联系人", edtPsn},       {"邮    编", edtPostno},
        {"开 户 行", edtBank},     {"银行账号", edtAccno},      {"税    号", edtTaxno},   {"备    注", edtMm}};
    // Each field in the form, including the category picker, is handed to watch.
    for (const auto &f : fields)
        watch(f.second);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(16, 16, 16, 12);
    v->addLayout(FieldGrid(this, fields, {edtSellerno, edtSellername, edtType}));
    v->addSpacing(8);
    v->addLayout(buttonBar(edtMm));

    connect(edtType, &PickerEdit::pickRequested, this, &TfrmSellerMdy::edtTypeButtonClick);
    // The dialog starts with no table and no row until the caller calls setTarget.
    setTarget(nullptr, -1);
}

void TfrmSellerMdy::setCategory(const QString &code, const QString &name)
{
    // An empty code clears the display text; otherwise the code and name are shown together
    // through CodeNameText.
    edtType->setPicked(code, code.isEmpty() ? QString() : CodeNameText(code, name));
}

void TfrmSellerMdy::clearFields()
{
    for (QLineEdit *e : {edtSellerno, edtSellername, edtHlpcode, edtAddr, edtPhone, edtPsn, edtPostno, edtBank,
                         edtAccno, edtTaxno, edtMm})
        e->clear();
    // The category is a PickerEdit, not a QLineEdit, so it is cleared separately.
    edtType->clearPicked();
}

void TfrmSellerMdy::loadFields(const RecordTable &t, int row)
{
    auto s = [&](const char *f) { return t.text(row, QLatin1String(f)); };
    edtSellerno->setText(s("sellerno"));
    edtSellername->setText(s("sellername"));
    edtHlpcode->setText(s("hlpcode"));
    // A row without typeno leaves the category empty.
    setCategory(s("typeno"), s("typename"));
    edtAddr->setText(s("addr"));
    edtPhone->setText(s("phone"));
    edtPsn->setText(s("psn"));
    edtPostno->setText(s("postno"));
    edtBank->setText(s("bank"));
    edtAccno->setText(s("accno"));
    edtTaxno->setText(s("taxno"));
    edtMm->setText(s("mm"));
}

SellerRow TfrmSellerMdy::fields() const
{
    SellerRow r;
    r.sellerno = edtSellerno->text();
    r.sellername = edtSellername->text();
    r.hlpcode = edtHlpcode->text();
    // The stored category is the picked code, not the displayed text.
    r.typeno = edtType->code();
    r.addr = edtAddr->text();
    r.phone = edtPhone->text();
    r.psn = edtPsn->text();
    r.postno = edtPostno->text();
    r.bank = edtBank->text();
    r.accno = edtAccno->text();
    r.taxno = edtTaxno->text();
    r.mm = edtMm->text();
    return r;
}

CheckResult TfrmSellerMdy::saveFields(EditMode mode, const Answers &yes)
{
    SellerRow r = fields();
    const CheckResult res = SellerData::Save(r, mode, yes);
    // m_saved changes only on success, so refreshRow rereads the vendor that was actually stored,
    // under the code taken from the field.
    if (res.ok())
        m_saved = r.sellerno;
    return res;
}

void TfrmSellerMdy::refreshRow(RecordTable *t, int row)
{
    // The list row is replaced with a fresh read of that vendor.
    RefreshListRow(t, row, SellerData::ListRow(m_saved));
}

void TfrmSellerMdy::updateFields()
{
    // A vendor's code is fixed once saved.
    edtSellerno->setEnabled(state() == State::Insert);
}

void TfrmSellerMdy::edtTypeButtonClick()
{
    QString code, name;
    // false: only a category without children can be returned.
    if (TfrmSelSellerType::Pick(this, false, &code, &name))
        setCategory(code, name);
}
