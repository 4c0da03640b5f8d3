/*
 * Member dialog built on TfrmRowDialog, which calls the clear, load, save, refresh and update
 * hooks defined here. fields() gathers the widgets into a MemberRow, and saveFields passes it to
 * MemberData::Save. On success it keeps the trimmed card number in m_saved, which refreshRow then
 * uses to read the list row again. A birth date of kNoDate means none: it shows as blank and is
 * left out of the MemberRow. Whether the opening points can be edited is asked of MemberData each
 * time updateFields runs for an existing member.
 */
#include "MemberMdy.h"
#include "CoreCall.h"
#include "DateRange.h"

#include "MasterScreen.h"
#include "MyFun.h"
#include "NumberEdit.h"
#include "PickerEdit.h"
#include "RecordTable.h"
#include "ScreenRegistry.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "SelMemberType.h"

JXC_REGISTER_SCREEN(TfrmMemberMdy);

// The earliest date of the birth date box stands for "no date" and shows as blank.
static const QDate kNoDate(1900, 1, 1);

TfrmMemberMdy::TfrmMemberMdy(QWidget *parent) : TfrmRowDialog(parent)
{
    setObjectName(QStringLiteral("frmMemberMdy"));
    setWindowTitle(QStringLiteral("会员详情"));
    // Creates a line edit with the given object name.
    auto text = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    edtCode = text("edtCode");
    edtName = text("edtName");
    edtType = new PickerEdit(this);
    edtType->setObjectName(QStringLiteral("edtType"));
    cboSex = new QComboBox(this);
    cboSex->setObjectName(QStringLiteral("cboSex"));
    cboSex->addItems(MemberData::Sexes());
    edtPhone = text("edtPhone");
    edtAddr = text("edtAddr");
    edtEmail = text("edtEmail");
    edtSfz = text("edtSfz");
    edtBirthday = new DateBox(this);
    edtBirthday->setObjectName(QStringLiteral("edtBirthday"));
    edtBirthday->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // A QDateEdit shows its special value text while its date equals the minimum, so kNoDate
    // appears as a blank space.
    edtBirthday->setMinimumDate(kNoDate);
    edtBirthday->setSpecialValueText(QStringLiteral(" "));
    edtBirthday->setCalendarPopup(true);
    // The filter on the popup calendar lets eventFilter move it to a useful page when it opens.
    edtBirthday->calendarWidget()->installEventFilter(this);
    edtQcscore = new NumberEdit(2, this);
    edtQcscore->setObjectName(QStringLiteral("edtQcscore"));
    cboState = new QComboBox(this);
    cboState->setObjectName(QStringLiteral("cboState"));
    cboState->addItems(MemberData::States());
    edtMm = text("edtMm");
    m_firstField = edtCode;
    m_fieldOf = {{"membercode", edtCode}, {"membername", edtName}, {"typeno", edtType}};

    const QList<QPair<QString, QWidget *>> fields = {
        {"会员卡号", edtCode},     {"会员名称", edtName},    {"会员类别", edtType}, {"性  别", cboSex},
        {"电    话", edtPhone},    {"地    址", edtAddr},    {"Email", edtEmail},   {"身份证号", edtSfz},
        {"出生日期", edtBirthday}, {"初始积分", edtQcscore}, {"状态", cboState},    {"备    注", edtMm}};
    for (const auto &f : fields)
        watch(f.second);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(16, 16, 16, 12);
    v->addLayout(FieldGrid(this, fields, {edtCode, edtName, edtType}));
    v->addSpacing(8);
    v->addLayout(buttonBar(edtMm));

    connect(edtType, &PickerEdit::pickRequested, this, &TfrmMemberMdy::edtTypeButtonClick);
    setTarget(nullptr, -1);
}

void TfrmMemberMdy::setMemberType(const QString &code, const QString &name)
{
    // An empty code clears the shown text instead of showing a code-name pair with nothing in it.
    edtType->setPicked(code, code.isEmpty() ? QString() : CodeNameText(code, name));
}

bool TfrmMemberMdy::eventFilter(QObject *watched, QEvent *event)
{
    // With no birth date the calendar opens thirty years back, not at the blank's 1900.
    if (watched == edtBirthday->calendarWidget() && event->type() == QEvent::Show && edtBirthday->date() == kNoDate)
        edtBirthday->calendarWidget()->setCurrentPage(QDate::currentDate().year() - 30, 1);
    // Every event is still passed on, so the base class's own filters keep working.
    return TfrmRowDialog::eventFilter(watched, event);
}

void TfrmMemberMdy::setBirthday(const QDate &d)
{
    // An invalid date, as from an empty or unreadable text, becomes kNoDate and so shows as blank.
    edtBirthday->setDate(d.isValid() ? d : kNoDate);
}

void TfrmMemberMdy::clearFields()
{
    for (QLineEdit *e : {edtCode, edtName, edtPhone, edtAddr, edtEmail, edtSfz, edtMm})
        e->clear();
    edtType->clearPicked();
    cboSex->setCurrentIndex(0);
    setBirthday(QDate());
    edtQcscore->setValue(0);
    // A cleared row takes the state of a default MemberRow.
    cboState->setCurrentText(MemberRow().state);
}

void TfrmMemberMdy::loadFields(const RecordTable &t, int row)
{
    auto s = [&](const char *f) { return t.text(row, QLatin1String(f)); };
    edtCode->setText(s("membercode"));
    edtName->setText(s("membername"));
    setMemberType(s("typeno"), s("typename"));
    // findText gives -1 for a sex the list lacks, and qMax turns that into the first entry.
    cboSex->setCurrentIndex(qMax(0, cboSex->findText(s("sex"))));
    edtPhone->setText(s("phone"));
    edtAddr->setText(s("addr"));
    edtEmail->setText(s("email"));
    edtSfz->setText(s("sfz"));
    setBirthday(MyFun::TextToDateTime(s("birthday")).date());
    ShowNumber(edtQcscore, t.number(row, QStringLiteral("qcscore")));
    // A state the list does not offer is kept as it is.
    if (cboState->findText(s("state")) < 0 && !s("state").isEmpty())
        cboState->addItem(s("state"));
    // An empty stored state falls back to the state of a default MemberRow.
    cboState->setCurrentText(s("state").isEmpty() ? MemberRow().state : s("state"));
    edtMm->setText(s("mm"));
}

MemberRow TfrmMemberMdy::fields() const
{
    MemberRow r;
    r.membercode = edtCode->text();
    r.membername = edtName->text();
    r.typeno = edtType->code();
    r.sex = cboSex->currentText();
    r.phone = edtPhone->text();
    r.addr = edtAddr->text();
    r.email = edtEmail->text();
    r.sfz = edtSfz->text();
    // Only a real date is copied, so the blank leaves the row's birthday unset.
    if (edtBirthday->date() != kNoDate)
        r.birthday = edtBirthday->date();
    r.qcscore = edtQcscore->value();
    r.state = cboState->currentText();
    r.mm = edtMm->text();
    return r;
}

CheckResult TfrmMemberMdy::saveFields(EditMode mode, const Answers &yes)
{
    const MemberRow r = fields();
    const CheckResult res = MemberData::Save(r, mode, yes);
    // The card number is trimmed, since refreshRow looks the row up by it.
    if (res.ok())
        m_saved = r.membercode.trimmed();
    return res;
}

void TfrmMemberMdy::refreshRow(RecordTable *t, int row)
{
    // The list row is replaced with the data read again for the saved card number.
    RefreshListRow(t, row, MemberData::ListRow(m_saved));
}

void TfrmMemberMdy::updateFields()
{
    // The card number is fixed once saved; a member named on documents keeps his opening points.
    const bool inserting = state() == State::Insert;
    edtCode->setEnabled(inserting);
    bool editable = inserting;
    // editable is false on this path, so the opening points stay locked unless the call runs and
    // reports them editable.
    if (!inserting)
        CoreCall(this, [&] { editable = MemberData::OpeningPointsEditable(edtCode->text().trimmed()); });
    edtQcscore->setEnabled(editable);
}

void TfrmMemberMdy::edtTypeButtonClick()
{
    QString code, name;
    // A cancelled pick leaves the current type as it was.
    if (TfrmSelMemberType::Pick(this, &code, &name))
        setMemberType(code, name);
}
