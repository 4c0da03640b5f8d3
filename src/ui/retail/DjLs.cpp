/*
 * Till sales screen. The current sale lives in m_sale; each action calls it inside CoreCall, often
 * wrapped in TillLink::OrOffline, and then showSale() rebuilds the grid, the number and member
 * boxes and both bands from it. focusInput() then hands the keyboard back to the goods box.
 * Function buttons reach RunFunc and keys reach FormKeyDown; saving goes through the TfrmCheck
 * dialog, SaveDocument and then CounterDevices for the receipt, drawer and display. TillSync's
 * status signal keeps the offline title and the outbox count current.
 */
#include "DjLs.h"

#include "AppSession.h"
#include "ButtonColumn.h"
#include "Check.h"
#include "CheckedRun.h"
#include "CoreCall.h"
#include "Outbox.h"
#include "TillCache.h"
#include "TillLink.h"
#include "TillSync.h"
#include "CounterDevices.h"
#include "DataGrid.h"
#include "KeyPreview.h"
#include "LineDialogs.h"
#include "LsSet.h"
#include "Messages.h"
#include "MyFun.h"
#include "ReceiptPrint.h"
#include "RecordTable.h"
#include "ScreenRegistry.h"
#include "SelGoods.h"
#include "SelMember.h"
#include "ThDj.h"
#include "TillFunctions.h"
#include "UpDj.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

JXC_REGISTER_SCREEN(TfrmDjLs);

namespace {

// Tint of the goods box while it has focus.
const QColor kFocusColour(166, 202, 240);

// Display-only box that never takes focus, so a scan cannot land in it.
QLineEdit *readOnlyBox(QWidget *parent, const QString &name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

// Label and box take two grid columns per field: col 1 uses columns 2 and 3.
void addBox(QGridLayout *g, int row, int col, const QString &label, QLineEdit *box)
{
    g->addWidget(new QLabel(label), row, col * 2);
    g->addWidget(box, row, col * 2 + 1);
}

// The typed characters that only work as function keys on the till.
bool isTillCharacter(const QString &text)
{
    return text.size() == 1 && QStringLiteral("*+/[]").contains(text.at(0));
}

} // namespace

// A till without a running TillSync gets no status updates, and the outbox button and offline
// title then change only through showSale.
TfrmDjLs::TfrmDjLs(QWidget *parent) : TfrmInBase(parent), m_lines(new RecordTable(this))
{
    setObjectName(QStringLiteral("frmDjLs"));
    setWindowTitle(QStringLiteral("前台零售"));
    if (TillSync *sync = TillSync::running())
        connect(sync, &TillSync::status, this, [this](const TillSync::Status &st) {
            // followTill needs the previous offline state, so m_wasOffline is updated only after
            // it.
            followTill(m_wasOffline);
            m_wasOffline = TillLink::offline();
            // How many wait; red while the server refuses one (a manager resolves it there).
            const int n = st.waiting + st.refused;
            // For example, 2 waiting and 1 refused reads "离线单据(3)", drawn in red because of the
            // refused one.
            btnOutbox->setText(n > 0 ? QStringLiteral("离线单据(%1)").arg(n) : QStringLiteral("离线单据"));
            btnOutbox->setStyleSheet(st.refused > 0 ? QStringLiteral("color: red;") : QString());
        });
    // Starting value, so that the first status is compared with the state at construction.
    m_wasOffline = TillLink::offline();

    auto *root = new QHBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);
    auto *left = new QVBoxLayout;
    root->addLayout(left, 1);

    auto *titleBand = new QWidget(this);
    titleBand->setObjectName(QStringLiteral("pnlTitleBand"));
    auto *tl = new QHBoxLayout(titleBand);
    tl->setContentsMargins(0, 0, 0, 0);
    pnlTitle = new QLabel(QStringLiteral("前台零售"), titleBand);
    pnlTitle->setObjectName(QStringLiteral("pnlTitle"));
    QFont tf = pnlTitle->font();
    tf.setPixelSize(22);
    tf.setBold(true);
    pnlTitle->setFont(tf);
    pnlTitle->setAlignment(Qt::AlignCenter);
    lblHint =
        new QLabel(QStringLiteral("输入商品编码、名称、型号、简码、条码，回车确认或选择；F1获取焦点；↓"), titleBand);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    lblHint->setWordWrap(true);
    tl->addWidget(pnlTitle, 1);
    btnReceiptSet = new QPushButton(QStringLiteral("小票设置"), titleBand);
    btnReceiptSet->setObjectName(QStringLiteral("btnReceiptSet"));
    btnReceiptSet->setFocusPolicy(Qt::NoFocus); // the goods box keeps the keyboard
    connect(btnReceiptSet, &QPushButton::clicked, this, [this] {
        TfrmLsSet d(this);
        d.exec();
        focusInput();
    });
    tl->addWidget(btnReceiptSet);
    // A till of a server shop: the sales it kept while the server was away, and any it refused.
    btnOutbox = new QPushButton(QStringLiteral("离线单据"), titleBand);
    btnOutbox->setObjectName(QStringLiteral("btnOutbox"));
    btnOutbox->setFocusPolicy(Qt::NoFocus);
    // Shown only when TillLink is enabled.
    btnOutbox->setVisible(TillLink::enabled());
    connect(btnOutbox, &QPushButton::clicked, this, [this] {
        TfrmOutbox d(this);
        d.exec();
        focusInput();
    });
    tl->addWidget(btnOutbox);
    left->addWidget(titleBand);

    // Totals band with the goods box.
    auto *tipBand = new QWidget(this);
    auto *tipl = new QHBoxLayout(tipBand);
    tipl->setContentsMargins(0, 0, 0, 0);
    edtInput = new QLineEdit(tipBand);
    edtInput->setObjectName(QStringLiteral("edtInput"));
    edtInput->setMinimumWidth(220);
    QFont inf = edtInput->font();
    inf.setPixelSize(20);
    edtInput->setFont(inf);
    QAction *pick =
        edtInput->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
    pick->setToolTip(QStringLiteral("选择商品"));
    // The trailing icon opens the goods picker with no search text.
    connect(pick, &QAction::triggered, this, [this] { pickGoods(QString()); });
    connect(edtInput, &QLineEdit::returnPressed, this, &TfrmDjLs::EnterGoods);
    edtInput->installEventFilter(this);
    pnlTip = new QLabel(tipBand);
    pnlTip->setObjectName(QStringLiteral("pnlTip"));
    QFont big(QStringLiteral("SimSun"));
    big.setPixelSize(24);
    big.setBold(true);
    pnlTip->setFont(big);
    tipl->addWidget(edtInput);
    tipl->addWidget(pnlTip, 1);
    left->addWidget(lblHint);
    left->addWidget(tipBand);

    grid = new DataGrid(this);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setDefaultRowHeight(25);
    grid->setNumberColumnsShrink(true);
    grid->setFocusPolicy(Qt::NoFocus);
    // Field order is the same in the grid table and in showSale's row list.
    const QStringList fields{"xh",     "opertype", "spno",  "_spname", "_spmodal", "_spdw", "sl",
                             "price1", "zkd",      "price", "je",      "_kc",      "_je1",  "_zscore"};
    QList<RecordField> defs;
    for (const QString &f : fields) {
        // opertype, spno and the "_sp" fields are text; every other field, such as _kc or zkd, is
        // a number.
        const bool text = f == "opertype" || f == "spno" || f.startsWith("_sp");
        defs << RecordField{f, text ? FieldType::Text : FieldType::Float};
    }
    m_lines->setFields(defs);
    // Narrow enough for 1024×768 with the navigation panel open; the name takes what is left.
    grid->setColumns({GridColumn("opertype", "类型", 36), GridColumn("spno", "商品编码", 72),
                      GridColumn("_spname", "商品名称", 100).stretching(), GridColumn("_spmodal", "商品型号", 60),
                      GridColumn("_spdw", "商品单位", 60), GridColumn("sl", "数量", 44).sumFooter(),
                      GridColumn("price1", "原价", 52, "0.00"), GridColumn("zkd", "折扣", 40),
                      GridColumn("price", "单价", 52, "0.00"), GridColumn("je", "金额", 60, "0.00").sumFooter("0.00"),
                      GridColumn("_kc", "当前库存", 56), GridColumn("_je1", "原价金额", 75).hide().sumFooter(),
                      GridColumn("_zscore", "商品积分", 60).hide().sumFooter()});
    grid->setTable(m_lines);
    // A negative quantity (a return) is red, and a discount rate below 1 is green. Red wins when
    // both hold.
    grid->setRowColor([](const RecordTable &t, int row) {
        if (t.number(row, QStringLiteral("sl")) < 0)
            return QColor(Qt::red);
        if (t.number(row, QStringLiteral("zkd")) < 1)
            return QColor(0, 128, 0);
        return QColor();
    });
    // m_showing keeps showSale's own reload from resetting the sale's current line. Only a move
    // the cashier makes, to a row that is not already current, updates the sale.
    connect(grid, &DataGrid::currentRowChanged, this, [this](int row) {
        if (!m_showing && row >= 0 && row != m_sale.current())
            m_sale.setCurrent(row);
    });
    left->addWidget(grid, 1);

    auto *boxes = new QHBoxLayout;
    auto *grpDj = new QGroupBox(QStringLiteral("单据信息"), this);
    auto *gd = new QGridLayout(grpDj);
    edtDjNo = readOnlyBox(grpDj, QStringLiteral("edtDjNo"));
    DBEdit1 = readOnlyBox(grpDj, QStringLiteral("DBEdit1"));
    addBox(gd, 0, 0, QStringLiteral("单号"), edtDjNo);
    addBox(gd, 1, 0, QStringLiteral("日期"), DBEdit1);
    auto *grpM = new QGroupBox(QStringLiteral("会员信息"), this);
    auto *gm = new QGridLayout(grpM);
    edtMCode = readOnlyBox(grpM, QStringLiteral("edtMCode"));
    edtMName = readOnlyBox(grpM, QStringLiteral("edtMName"));
    edtMType = readOnlyBox(grpM, QStringLiteral("edtMType"));
    edtMScore = readOnlyBox(grpM, QStringLiteral("edtMScore"));
    addBox(gm, 0, 0, QStringLiteral("卡号"), edtMCode);
    addBox(gm, 0, 1, QStringLiteral("名称"), edtMName);
    addBox(gm, 1, 0, QStringLiteral("类型"), edtMType);
    addBox(gm, 1, 1, QStringLiteral("积分"), edtMScore);
    boxes->addWidget(grpDj, 2);
    boxes->addWidget(grpM, 3);
    left->addLayout(boxes);

    menu = new ButtonColumn(this);
    menu->setObjectName(QStringLiteral("menu"));
    menu->setFixedWidth(130);
    menu->setButtonHeight(32);
    menu->setPageButtonTexts(QStringLiteral("上页(Page  Up )"), QStringLiteral("下页(Page Down)"));
    connect(menu, &ButtonColumn::itemClicked, this, [this](int, const TFuncItemObject &f) { RunFunc(f); });
    root->addWidget(menu);
    // Ignored horizontal policy, so long band text never widens the layout; fitBands shrinks the
    // font to fit instead.
    pnlTip->setMinimumWidth(0);
    pnlTip->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    pnlTitle->setMinimumWidth(0);
    pnlTitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    // Focus given to the screen goes straight to the goods box.
    setFocusProxy(edtInput);
}

// Gives back the navigation panel if the till still holds it collapsed.
TfrmDjLs::~TfrmDjLs()
{
    if (m_panelCollapsed)
        ScreenRegistry::setNavPanelCollapsed(false);
}

void TfrmDjLs::showEvent(QShowEvent *e)
{
    // While the till is on the screen no statement holds it longer than a till may wait; the
    // back office's long reports have no such limit.
    m_deadline.emplace(kTillStatementMs);
    TfrmInBase::showEvent(e);
    // Whenever the till is shown again (its tab current again) the cashier scans straight on.
    focusInput();
    // Everything below runs on the first showing only: the buttons are loaded, a first sale is
    // begun and the panel collapses.
    if (m_shown)
        return;
    m_shown = true;
    LoadFuncButtons();
    NewDocument();
    ScreenRegistry::setNavPanelCollapsed(true);
    m_panelCollapsed = true;
}

// Clearing the flag keeps the destructor from restoring the panel a second time.
bool TfrmDjLs::CanClosePage()
{
    // An unsaved sale is dropped without a question.
    if (m_panelCollapsed)
        ScreenRegistry::setNavPanelCollapsed(false);
    m_panelCollapsed = false;
    return true;
}

bool TfrmDjLs::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edtInput) {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
            QPalette p = edtInput->palette();
            p.setColor(QPalette::Base,
                       event->type() == QEvent::FocusIn ? kFocusColour : palette().color(QPalette::Base));
            edtInput->setPalette(p);
        }
    }
    return TfrmInBase::eventFilter(watched, event);
}

// The column is cleared first, so a reload never doubles the buttons. Without a tag the button set
// for 1102 is asked for. A failed load, reported by CoreCall, leaves the column empty.
void TfrmDjLs::LoadFuncButtons()
{
    menu->clear();
    CoreCall(this, [&] {
        for (const FuncButton &b : TillFunctions::LoadFuncButtons(tag() ? tag() : 1102, CurrentSession()))
            menu->addItem(b.caption, b.item, b.keyName);
    });
    menu->calcPages();
    menu->showPage();
}

// Up and Down are consumed even on an empty sale, so they never reach the goods box.
bool TfrmDjLs::FormKeyDown(QKeyEvent *e)
{
    const int key = e->key();
    switch (key) {
    case Qt::Key_PageUp:
        menu->pageUp();
        return true;
    case Qt::Key_PageDown:
        menu->pageDown();
        return true;
    case Qt::Key_Up:
        if (!m_sale.isEmpty())
            grid->moveCurrentRow(-1);
        return true;
    case Qt::Key_Down:
        if (!m_sale.isEmpty())
            grid->moveCurrentRow(1);
        return true;
    case Qt::Key_F1:
        focusInput();
        edtInput->selectAll();
        return true;
    default:
        break;
    }
    const int i = menu->findByKey(key);
    if (i >= 0) {
        menu->click(i);
        return true;
    }
    // The till characters count as handled even when no button uses them, so they are never typed
    // into the goods box.
    return isTillCharacter(e->text());
}

// Dispatch by function code; an unknown code does nothing. Delete, return and gift redisplay only
// when the sale reports a change.
void TfrmDjLs::RunFunc(const TFuncItemObject &item)
{
    namespace F = TillFunctions;
    const QString &c = item.code;
    if (c == F::Save)
        checkout();
    else if (c == F::Clear)
        NewDocument();
    else if (c == F::Vip)
        ChooseMember();
    else if (c == F::Del) {
        if (m_sale.DeleteLine())
            showSale();
    } else if (c == F::Zk || c == F::Sl || c == F::Dis || c == F::Price)
        adjustLine(c);
    else if (c == F::Back) {
        if (m_sale.MarkReturn())
            showSale();
    } else if (c == F::Free) {
        if (m_sale.MarkGift())
            showSale();
    } else if (c == F::Up)
        holdOrRecall();
    else if (c == F::Prt)
        returnByDocument();
    else if (c == F::Drawer)
        openDrawer();
}

// The display is cleared before the new sale begins. showSale runs even when the call failed, so
// the screen shows whatever m_sale then holds.
void TfrmDjLs::NewDocument()
{
    CounterDevices::ClearDisplay(this);
    CoreCall(this, [&] { TillLink::OrOffline([&] { m_sale.NewDocument(CurrentSession()); }); });
    showSale();
    edtInput->clear();
    focusInput();
}

// Focus is given now and once more after the pending events have run, so a focus change still
// queued does not leave the box without it. Neither attempt acts while the screen is hidden or
// while a modal window other than the till's own is open.
void TfrmDjLs::focusInput()
{
    auto give = [this] {
        if (!isVisible())
            return;
        QWidget *active = QApplication::activeModalWidget();
        if (active && active != window())
            return; // a dialog of the till is open: it keeps the keyboard
        if (window() && !window()->isActiveWindow())
            window()->activateWindow();
        edtInput->setFocus();
    };
    give();
    QTimer::singleShot(0, this, give);
}

// Without the till on screen, statements run under no till deadline.
void TfrmDjLs::hideEvent(QHideEvent *e)
{
    m_deadline.reset();
    TfrmInBase::hideEvent(e);
}

void TfrmDjLs::resizeEvent(QResizeEvent *e)
{
    TfrmInBase::resizeEvent(e);
    fitBands();
}

// Recomputed on every resize and after every text change of either band.
void TfrmDjLs::fitBands()
{
    // The largest size up to the band's own at which the whole text fits its width.
    auto fit = [](QLabel *l, int largest) {
        QFont f = l->font();
        const int room = l->contentsRect().width() - 2;
        // For example, with 24 as the largest it tries 24, 23 and downward, taking the first size
        // whose text fits the room. Nothing smaller than 11 px is set: if even 11 does not fit,
        // the band is left at 11.
        int px = largest;
        for (; px > 10; --px) {
            f.setPixelSize(px);
            if (QFontMetrics(f).horizontalAdvance(l->text()) <= room)
                break;
        }
        if (f.pixelSize() != l->font().pixelSize())
            l->setFont(f);
    };
    fit(pnlTip, 24);
    fit(pnlTitle, 22);
}

void TfrmDjLs::showSale()
{
    m_showing = true; // the reload moves the grid's row: the sale's current line stays
    QList<QVariantList> rows;
    rows.reserve(m_sale.lines().size());
    for (const SaleLine &l : m_sale.lines())
        rows << QVariantList{l.xh,     l.opertype, l.spno,  l.spname, l.spmodal, l.spdw, l.sl,
                             l.price1, l.zkd,      l.price, l.je,     l.kc,      l.je1,  l.zscore};
    m_lines->loadRows({"xh", "opertype", "spno", "_spname", "_spmodal", "_spdw", "sl", "price1", "zkd", "price", "je",
                       "_kc", "_je1", "_zscore"},
                      rows);
    // The sale's own current line is restored after the reload.
    if (m_sale.current() >= 0)
        grid->setCurrentRow(m_sale.current());
    m_showing = false;

    const SaleHeader &h = m_sale.header();
    // Gone offline during the sale: the number it will take is the till's provisional one.
    QString djno = h.djno;
    // A provisional number is fetched only while offline, and only when the header's number does
    // not already start with the till's id and "-".
    if (TillLink::offline() && !djno.startsWith(TillLink::tillId() + QLatin1Char('-')))
        CoreCall(this, [&] { djno = TillCache::NextProvisionalNo(TillLink::tillId()); });
    edtDjNo->setText(djno);
    DBEdit1->setText(MyFun::DateTimeText(h.djdate));
    const SaleMember &m = m_sale.member();
    edtMCode->setText(m.code);
    edtMName->setText(m.name);
    edtMType->setText(m.typeName);
    // The score box is empty while no member is chosen.
    edtMScore->setText(m.chosen() ? QString::number(m.balance) : QString());

    pnlTip->setText(m_sale.totalsText());
    // Clears the red style that a saved sale's summary leaves on the band.
    pnlTip->setStyleSheet(QString());
    pnlTitle->setText(titleText());
    pnlTitle->setStyleSheet(TillLink::offline() ? QStringLiteral("color: red;") : QString());
    pnlTitle->setAlignment(Qt::AlignCenter);
    fitBands();
}

// Offline, the copy time shows as "MM-dd HH:mm", or "—" when no valid time is known.
QString TfrmDjLs::titleText() const
{
    if (!TillLink::offline())
        return QStringLiteral("前台零售");
    // Offline the cashier sees how old the goods and members are that the till sells with.
    const QDateTime at = TillLink::CopyTime();
    return QStringLiteral("离线销售(资料更新于 %1)")
        .arg(at.isValid() ? at.toString(QStringLiteral("MM-dd HH:mm")) : QStringLiteral("—"));
}

// Called on each sync status with the state before it. Online before and after, it returns at
// once. Otherwise it rewrites the title only when the title shows one of the two normal titles, or
// when the till has just come back online, which also replaces a warning. Back online with an
// empty sale, a new document is begun and its number shown.
void TfrmDjLs::followTill(bool wasOffline)
{
    // The band tells the change unless it holds something of the last sale or a warning.
    const QString shown = pnlTitle->text();
    if (wasOffline == TillLink::offline() && !TillLink::offline())
        return;
    if (shown.startsWith(QLatin1String("前台零售")) || shown.startsWith(QLatin1String("离线销售")) ||
        (wasOffline && !TillLink::offline())) {
        pnlTitle->setText(titleText());
        pnlTitle->setStyleSheet(TillLink::offline() ? QStringLiteral("color: red;") : QString());
        pnlTitle->setAlignment(Qt::AlignCenter);
        if (!TillLink::offline() && m_sale.isEmpty())
            CoreCall(this, [&] { TillLink::OrOffline([&] { m_sale.NewDocument(CurrentSession()); }); });
        if (m_sale.isEmpty())
            edtDjNo->setText(m_sale.header().djno);
        fitBands();
    }
}

void TfrmDjLs::EnterGoods()
{
    const QString text = edtInput->text().trimmed();
    // An empty optional means CoreCall already reported a failure, and the box keeps its text.
    std::optional<RetailSale::Entry> r =
        CoreValue<RetailSale::Entry>(
            this, [&] { return TillLink::OrOffline([&] { return m_sale.EnterGoodsText(text); }); });
    if (!r)
        return;
    switch (*r) {
    case RetailSale::Entry::Added:
        edtInput->clear();
        showSale();
        // The customer display shows the price of the line just added, which is the last one.
        CounterDevices::Display(this, CustomerDisplay::Light::Price, m_sale.lines().last().price);
        break;
    case RetailSale::Entry::BadCheck: // in the band: the scanner's next Enter is a scan, not an answer
        edtInput->clear();
        showBandWarning(QStringLiteral("条码校验错误"));
        break;
    case RetailSale::Entry::NoMatch:
        // No box: the scanner's next Enter would close it and lose the next item.
        edtInput->clear();
        showBandWarning(QStringLiteral("商品不存在"));
        break;
    // The typed text stays in the box, and the picker opens without it.
    case RetailSale::Entry::OpenPicker:
        pickGoods(QString());
        break;
    case RetailSale::Entry::PickWithText:
        edtInput->clear();
        pickGoods(text);
        break;
    }
    focusInput();
}

// Adds a line only when the picker was accepted with a code.
void TfrmDjLs::pickGoods(const QString &text)
{
    QString spno;
    if (TfrmSelGoods::Pick(this, text, &spno) && !spno.isEmpty())
        addGoods(spno);
    focusInput();
}

void TfrmDjLs::addGoods(const QString &spno)
{
    CoreCall(this, [&] { TillLink::OrOffline([&] { m_sale.AddLine(spno); }); });
    showSale();
}

// The first step can ask questions through CheckedRun and may refuse, and the screen is redrawn
// either way. The member dialog is built with CoreMake, and a failed build returns null and skips
// it. An accepted dialog with an empty code changes nothing.
void TfrmDjLs::ChooseMember()
{
    const CheckResult first = CheckedRun(this, [&](const Answers &a) { return m_sale.BeginChooseMember(a); });
    showSale();
    if (!first.ok())
        return;
    const auto d = CoreMake<TfrmSelMember>(this, this);
    if (d && d->exec() == QDialog::Accepted && !d->membercode().isEmpty()) {
        CheckResult r;
        CoreCall(this, [&] { r = TillLink::OrOffline([&] { return m_sale.ChooseMember(d->membercode()); }); });
        showSale();
        ShowCheck(this, r);
    }
    focusInput();
}

// Nothing happens on an empty sale. Any code other than discount rate, quantity or amount off
// takes the new-price dialog. Cancelling a dialog returns before the sale is touched or redrawn.
void TfrmDjLs::adjustLine(const QString &code)
{
    namespace F = TillFunctions;
    if (m_sale.isEmpty())
        return;
    CheckResult r;
    if (code == F::Zk) {
        TfrmNewZk d(this);
        if (d.exec() != QDialog::Accepted)
            return;
        CoreCall(this, [&] { r = m_sale.ApplyDiscountRate(d.mode(), d.value()); });
    } else if (code == F::Sl) {
        TfrmNewSl d(this);
        if (d.exec() != QDialog::Accepted)
            return;
        CoreCall(this, [&] { r = m_sale.ApplyQuantity(d.mode(), d.value()); });
    } else if (code == F::Dis) {
        TfrmNewDis d(m_sale, this);
        if (d.exec() != QDialog::Accepted)
            return;
        CoreCall(this, [&] { r = m_sale.ApplyAmountOff(d.mode(), d.value()); });
    } else {
        TfrmNewPrice d(this);
        if (d.exec() != QDialog::Accepted)
            return;
        CoreCall(this, [&] { r = m_sale.ApplyNewPrice(d.value()); });
    }
    showSale();
    ShowCheck(this, r);
    focusInput();
}

// The dialog gets the sale's total, and the member callback returns the new total so the dialog's
// due follows a member chosen there. Preview builds a receipt from the current sale and the
// payments taken so far. After OK the sale is saved with those payments, and the screen is redrawn
// whether or not the save worked.
void TfrmDjLs::checkout()
{
    const CheckResult can = m_sale.CheckCanCheckout();
    if (!can.ok()) {
        ShowCheck(this, can);
        return;
    }
    const auto dlg = CoreMake<TfrmCheck>(this, m_sale.header().hjje, this); // reads the payment methods
    if (!dlg)
        return;
    CounterDevices::Display(this, CustomerDisplay::Light::Total, m_sale.header().hjje);
    TfrmCheck &d = *dlg;
    d.setChooseMember([this] {
        ChooseMember();
        return m_sale.header().hjje;
    });
    d.setPreview([this, &d](const Checkout &co) {
        Receipt r;
        if (CoreCall(&d, [&] { r = Receipts::Preview(m_sale, co, CurrentSession()); }))
            ReceiptPrint::Preview(&d, r, ReceiptSettings::Load());
    });
    if (d.exec() != QDialog::Accepted) {
        focusInput();
        return;
    }
    // Starts as a refusal, so a result is never taken as ok unless SaveDocument gave one.
    CheckResult r = CheckResult::Refuse(QString());
    const bool ran = CoreCall(
        this, [&] { r = m_sale.SaveDocument(CurrentSession(), d.checkout()); }, QStringLiteral("保存失败"));
    showSale();
    if (ran && r.ok()) {
        const SavedSale &s = m_sale.saved();
        pnlTip->setText(s.summaryText);
        pnlTip->setStyleSheet(QStringLiteral("color: red;"));
        // A member's sale: the points earned, right-aligned in red; empty for a member who
        // earns none.
        if (m_sale.savedOffline()) {
            // Kept in the till's outbox: the cashier knows why the number reads "离线".
            QString text;
            CoreCall(this, [&] { text = TillLink::QueuedText(); });
            pnlTitle->setText(text + (s.memberSale ? QStringLiteral("  ") + s.pointsText : QString()));
            pnlTitle->setStyleSheet(QStringLiteral("color: red;"));
            pnlTitle->setAlignment(Qt::AlignCenter);
        } else if (s.memberSale) {
            pnlTitle->setText(s.pointsText);
            pnlTitle->setStyleSheet(QStringLiteral("color: red;"));
            pnlTitle->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
        fitBands();
        focusInput();
        // Printing is queued after the bands are set; its outcome arrives later through the band
        // warning.
        printReceipt(s.pid);
    } else if (ran) {
        ShowCheck(this, r);
        // A sale stored earlier under this sale's id: the till shows it (above) and prints it.
        if (m_sale.storedSale() > 0)
            printReceipt(m_sale.storedSale());
    }
    focusInput();
}

// The change goes to the customer display, which is cleared first for Light::Change, before the
// receipt is sent.
void TfrmDjLs::printReceipt(qint64 pid)
{
    CounterDevices::Display(this, CustomerDisplay::Light::Change, m_sale.saved().change);
    // The sale is saved and the till goes on; a printer's failure shows in the title band, so
    // no box waits for a key the next scan would give it.
    CounterDevices::AfterSale(this, pid, [this](const QString &message) { showBandWarning(message); });
}

// Only a till with no receipt printer gets a refusal box; a failed send shows in the band.
void TfrmDjLs::openDrawer()
{
    QString why;
    if (!CounterDevices::OpenDrawer(this, &why, [this](const QString &message) { showBandWarning(message); }))
        Msg::Refuse(why, this);
    focusInput();
}

// The warning stays until showSale rewrites the title, or followTill does on the till's return
// online.
void TfrmDjLs::showBandWarning(const QString &message)
{
    pnlTitle->setText(message);
    pnlTitle->setStyleSheet(QStringLiteral("color: red;"));
    QApplication::beep();
    fitBands();
}

// A sale in progress is held. With an empty sale the cashier picks a held one to recall instead. A
// failed call is shown as Done.
void TfrmDjLs::holdOrRecall()
{
    if (!m_sale.isEmpty()) {
        const CheckResult r = CoreValue<CheckResult>(this, [&] {
                                  return m_sale.HoldSale(CurrentSession());
                              }).value_or(CheckResult::Done());
        showSale();
        ShowCheck(this, r);
    } else {
        TfrmUpDj d(this);
        if (d.exec() == QDialog::Accepted && d.pid() > 0) {
            const CheckResult r =
                CoreValue<CheckResult>(this, [&] { return TillLink::OrOffline([&] { return m_sale.RecallSale(d.pid()); }); }).value_or(CheckResult::Done());
            showSale();
            ShowCheck(this, r);
        }
    }
    focusInput();
}

// A past sale chosen by its id becomes the return. A failed call is shown as Done, and the member
// line appears only when the return succeeded with a member.
void TfrmDjLs::returnByDocument()
{
    TfrmThDj d(this);
    if (d.exec() == QDialog::Accepted && d.pid() > 0) {
        const CheckResult r = CoreValue<CheckResult>(this, [&] {
                                  return m_sale.ReturnByDocument(d.pid());
                              }).value_or(CheckResult::Done());
        showSale();
        if (r.ok() && m_sale.member().chosen()) {
            // The past sale's member is on the return: the points its goods earned go back.
            pnlTitle->setText(QStringLiteral("退货会员：%1 %2，积分将扣回").arg(m_sale.member().code,
                                                                              m_sale.member().name));
            pnlTitle->setStyleSheet(QStringLiteral("color: red;"));
            fitBands();
        }
        ShowCheck(this, r);
    }
    focusInput();
}
