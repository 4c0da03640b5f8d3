/*
 * Till checkout dialog over a Checkout value (m_co), which does all the arithmetic. Each action
 * (cash, another method, delete, member, preview) calls m_co first and then refresh(), which
 * rebuilds the payment grid and the three amount labels from m_co. When a payment call reports
 * that the sale is covered, the dialog accepts, and the caller reads checkout(). The cashier works
 * from the keyboard: FormKeyDown maps keys onto the same actions as the buttons. The till supplies
 * the member and preview behaviour through the two callbacks.
 */
#include "Check.h"

#include "ButtonColumn.h"
#include "DataGrid.h"
#include "KeyPreview.h"
#include "Messages.h"
#include "NumberEdit.h"
#include "RecordTable.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Two fixed decimals, e.g. 12.5 gives "12.50" and 3 gives "3.00".
QString money(double v)
{
    return QString::number(v, 'f', 2);
}

// Large bold figure that starts at "0.00" until refresh() fills it.
QLabel *amountLabel(QWidget *parent, const QString &name)
{
    auto *l = new QLabel(QStringLiteral("0.00"), parent);
    l->setObjectName(name);
    QFont f = l->font();
    f.setPixelSize(22);
    f.setBold(true);
    l->setFont(f);
    return l;
}

} // namespace

// The tail of the constructor needs its order: the due label, then refresh(), then the proposed
// cash amount, then focus. The dialog therefore opens with the box holding Checkout's default
// cash, all selected, so typing replaces it.
TfrmCheck::TfrmCheck(double due, QWidget *parent) : TfrmModalBase(parent), m_co(due), m_rows(new RecordTable(this))
{
    setWindowTitle(QStringLiteral("结账窗口"));
    auto *root = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    root->addLayout(left, 1);

    auto *sum = new QGroupBox(QStringLiteral("收款合计"), this);
    auto *sl = new QGridLayout(sum);
    lblYs = amountLabel(sum, QStringLiteral("lblYs"));
    lblSk = amountLabel(sum, QStringLiteral("lblSk"));
    lblZl = amountLabel(sum, QStringLiteral("lblZl"));
    sl->addWidget(new QLabel(QStringLiteral("应收："), sum), 0, 0);
    sl->addWidget(lblYs, 0, 1);
    sl->addWidget(new QLabel(QStringLiteral("实收："), sum), 0, 2);
    sl->addWidget(lblSk, 0, 3);
    sl->addWidget(new QLabel(QStringLiteral("找零："), sum), 0, 4);
    sl->addWidget(lblZl, 0, 5);
    sl->addWidget(new QLabel(QStringLiteral("现金："), sum), 1, 0);
    edtCash = new NumberEdit(2, sum);
    edtCash->setObjectName(QStringLiteral("edtCash"));
    QFont cf = edtCash->font();
    cf.setPixelSize(29);
    cf.setBold(true);
    edtCash->setFont(cf);
    // Lets eventFilter tint the cash box while it has focus.
    edtCash->installEventFilter(this);
    sl->addWidget(edtCash, 1, 1, 1, 3);
    btnCheck = new QPushButton(QStringLiteral("结账(Enter)"), sum);
    btnCheck->setObjectName(QStringLiteral("btnCheck"));
    // No focus and no auto-default on the buttons. The cash box keeps the keyboard, and Enter is
    // handled by FormKeyDown rather than by whichever button happens to be focused.
    btnCheck->setAutoDefault(false);
    btnCheck->setFocusPolicy(Qt::NoFocus);
    connect(btnCheck, &QPushButton::clicked, this, &TfrmCheck::PayCash);
    sl->addWidget(btnCheck, 1, 4);
    sl->addWidget(new QLabel(QStringLiteral("(F1获取焦点，回车确认)"), sum), 1, 5);
    left->addWidget(sum);

    auto *paid = new QGroupBox(QStringLiteral("已付款列表"), this);
    auto *pl = new QVBoxLayout(paid);
    grid = new DataGrid(paid);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setDefaultRowHeight(25);
    grid->setFocusPolicy(Qt::NoFocus);
    // The field order matches the list refresh() loads. skno and mm are kept in the table but get
    // no grid column.
    m_rows->setFields({{QStringLiteral("skno")},
                       {QStringLiteral("skname")},
                       {QStringLiteral("skje"), FieldType::Float},
                       {QStringLiteral("skcode")},
                       {QStringLiteral("mm")}});
    // The amount column's footer sums every payment, under the "合计：" label in the method column.
    grid->setColumns({GridColumn("skname", "收款方式", 120).textFooter("合计：").footerAligned(Qt::AlignRight),
                      GridColumn("skje", "收款金额", 100, "0.00").sumFooter("0.00"),
                      GridColumn("skcode", "辅助代码", 100)});
    grid->setTable(m_rows);
    pl->addWidget(grid);
    left->addWidget(paid, 1);

    auto *bar = new QHBoxLayout;
    auto button = [&](const QString &caption, const QString &name) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        bar->addWidget(b);
        return b;
    };
    btnDel = button(QStringLiteral("删除已付(Del)"), QStringLiteral("btnDel"));
    btnVip = button(QStringLiteral("刷会员(*)"), QStringLiteral("btnVip"));
    btnPreview = button(QStringLiteral("打印预览(/)"), QStringLiteral("btnPreview"));
    btnPreview->setEnabled(false); // until the till gives the receipt
    btnEsc = button(QStringLiteral("取消(Esc)"), QStringLiteral("btnEsc"));
    connect(btnDel, &QPushButton::clicked, this, &TfrmCheck::DeleteRow);
    connect(btnVip, &QPushButton::clicked, this, &TfrmCheck::chooseMember);
    connect(btnPreview, &QPushButton::clicked, this, &TfrmCheck::preview);
    connect(btnEsc, &QPushButton::clicked, this, &QDialog::reject);
    left->addLayout(bar);

    auto *other = new QGroupBox(QStringLiteral("其它付款方式"), this);
    auto *ol = new QVBoxLayout(other);
    menu = new ButtonColumn(other);
    menu->setObjectName(QStringLiteral("menu"));
    menu->setButtonHeight(30);
    menu->setPageButtonTexts(QStringLiteral("上页(Page Up )"), QStringLiteral("下页(PageDown)"));
    menu->setFixedWidth(150);
    ol->addWidget(menu);
    root->addWidget(other);
    // Each method button goes through PayByMethod, and the cash method is routed back to PayCash
    // there.
    connect(menu, &ButtonColumn::itemClicked, this, [this](int, const TFuncItemObject &f) { PayByMethod(f); });
    for (const FuncButton &b : Checkout::LoadMethodButtons())
        menu->addItem(b.caption, b.item);
    // Pages are counted only after every method button has been added.
    menu->calcPages();
    menu->showPage();

    // Esc and the cancel button both reject, which leaves the sale unsaved and the payments with
    // the dialog.
    keyPreview()->setCancelButton(btnEsc);
    resize(720, 460);
    lblYs->setText(money(m_co.due()));
    refresh();
    edtCash->setValue(m_co.cashDefault());
    focusCash();
}

// FocusIn paints the box's base light blue and FocusOut restores the dialog's own base colour. The
// event always goes on to the base filter.
bool TfrmCheck::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edtCash && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        QPalette p = edtCash->palette();
        p.setColor(QPalette::Base,
                   event->type() == QEvent::FocusIn ? QColor(166, 202, 240) : palette().color(QPalette::Base));
        edtCash->setPalette(p);
    }
    return TfrmModalBase::eventFilter(watched, event);
}

void TfrmCheck::focusCash()
{
    edtCash->setFocus();
    edtCash->selectAll();
}

// Which row becomes current: if the list grew, the first new row; otherwise the old row clamped to
// the list. For example, 2 rows growing to 4 (a payment plus change) makes row 2 current. With 3
// rows, cur 2 and one deleted, qBound(0, 2, 1) gives 1. With no current row (cur -1) and 3 rows,
// the last row, 2, is chosen.
void TfrmCheck::refresh()
{
    QList<QVariantList> rows;
    for (const Payment &p : m_co.rows())
        rows << QVariantList{p.skno, p.skname, p.skje, p.skcode, p.mm};
    const int cur = grid->currentRow();
    const int before = m_rows->rows();
    // The whole table is replaced on each call, so the grid always mirrors m_co.rows().
    m_rows->loadRows({"skno", "skname", "skje", "skcode", "mm"}, rows);
    // A payment just added is the current row (Del removes it); the change row that may follow
    // it is not.
    if (!rows.isEmpty())
        grid->setCurrentRow(int(rows.size()) > before ? before
                                                      : qBound(0, cur < 0 ? int(rows.size()) - 1 : cur,
                                                               int(rows.size()) - 1));
    lblYs->setText(money(m_co.due()));
    lblSk->setText(money(m_co.received()));
    lblZl->setText(money(m_co.change()));
}

// One question shared by cash and other methods when the change looks too large.
static const QString kLargeChange = QStringLiteral("找零金额较大，是否确认？");

// The large-change question comes before anything is recorded, so a "no" leaves the payments as
// they were. The box is cleared only once there is at least one payment; with none it keeps what
// was typed.
void TfrmCheck::PayCash()
{
    if (m_co.LargeChangeByCash(edtCash->value()) && !Msg::Ask(kLargeChange, this)) {
        focusCash();
        return;
    }
    const bool closes = m_co.PayCash(edtCash->value());
    refresh();
    if (!m_co.rows().isEmpty())
        edtCash->clear();
    // An accepted dialog means the payments cover the due amount.
    if (closes)
        accept();
    else
        focusCash();
}

// A method whose code equals the cash code, ignoring case, pays from the cash box as Enter would.
// Any other method asks for its own amount, proposing what is still open: a due of 100 with 30
// received shows 70.00. Cancelling, or answering no to the large-change question (checked with the
// method's zlflag), records nothing.
void TfrmCheck::PayByMethod(const TFuncItemObject &method)
{
    if (method.code.compare(Checkout::Cash, Qt::CaseInsensitive) == 0) {
        PayCash();
        return;
    }
    // The cash box is emptied first, so an amount typed there is not left behind next to a payment
    // by another method.
    edtCash->clear();
    TfrmNewJe d(m_co.due() - m_co.received(), this);
    if (d.exec() != QDialog::Accepted ||
        (m_co.LargeChangeByMethod(d.value(), method.zlflag) && !Msg::Ask(kLargeChange, this))) {
        focusCash();
        return;
    }
    const bool closes = m_co.PayByMethod(method, d.value());
    refresh();
    if (closes)
        accept();
    else
        focusCash();
}

// The grid's current row is the payment removed. The display is rebuilt only when Checkout
// actually removed one, but focus returns in either case.
void TfrmCheck::DeleteRow()
{
    if (m_co.DeleteRow(grid->currentRow()))
        refresh();
    focusCash();
}

// Without a callback from the till this does nothing. The callback's total is compared with a
// tolerance of 0.000001, so float noise does not count as a change. Only a real change resets the
// due amount, refreshes, and overwrites the cash box with the new default.
void TfrmCheck::chooseMember()
{
    if (!m_chooseMember)
        return;
    const double due = m_chooseMember();
    if (qAbs(due - m_co.due()) > 0.000001) {
        m_co.setDue(due);
        refresh();
        edtCash->setValue(m_co.cashDefault());
    }
    focusCash();
}

// Passing an empty function disables the preview button again.
void TfrmCheck::setPreview(std::function<void(const Checkout &)> f)
{
    m_preview = std::move(f);
    btnPreview->setEnabled(bool(m_preview));
}

void TfrmCheck::preview()
{
    if (m_preview)
        m_preview(m_co);
    focusCash();
}

// Fixed keys come first. Next come the method buttons' own keys, with the keypad modifier masked
// off so a keypad key matches the same button as its main-row key. The characters "*" and "/" are
// matched by text, and so only when no method button claims their key. Any other key returns
// false.
bool TfrmCheck::FormKeyDown(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        PayCash();
        return true;
    case Qt::Key_Escape:
        reject();
        return true;
    case Qt::Key_PageUp:
        menu->pageUp();
        return true;
    case Qt::Key_PageDown:
        menu->pageDown();
        return true;
    case Qt::Key_Up:
        grid->moveCurrentRow(-1);
        return true;
    case Qt::Key_Down:
        grid->moveCurrentRow(1);
        return true;
    case Qt::Key_Delete:
        DeleteRow();
        return true;
    case Qt::Key_F1:
        focusCash();
        return true;
    default:
        break;
    }
    const int i = menu->findByKey(e->key(), ButtonColumn::ShiftIndex(e->modifiers() & ~Qt::KeypadModifier));
    if (i >= 0) {
        menu->click(i);
        return true;
    }
    if (e->text() == QLatin1String("*")) {
        chooseMember();
        return true;
    }
    if (e->text() == QLatin1String("/")) {
        preview();
        return true;
    }
    return false;
}

// Amount dialog for one non-cash payment. The box takes four decimals and starts at 0, and the
// outstanding amount is shown below it for reference. Enter is the default OK, and btn5 is the
// cancel button that Esc reaches through the key preview.
TfrmNewJe::TfrmNewJe(double outstanding, QWidget *parent) : TfrmModalBase(parent)
{
    setWindowTitle(QStringLiteral("请输入金额"));
    auto *root = new QVBoxLayout(this);
    auto *grp = new QGroupBox(QStringLiteral("输入金额"), this);
    auto *g = new QGridLayout(grp);
    g->addWidget(new QLabel(QStringLiteral("金额："), grp), 0, 0);
    edtInput = new NumberEdit(4, grp);
    edtInput->setObjectName(QStringLiteral("edtInput"));
    edtInput->setValue(0);
    g->addWidget(edtInput, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("应收："), grp), 1, 0);
    lblYsje = new QLabel(money(outstanding), grp);
    lblYsje->setObjectName(QStringLiteral("lblYsje"));
    g->addWidget(lblYsje, 1, 1);
    root->addWidget(grp);
    auto *bar = new QHBoxLayout;
    btn1 = new QPushButton(QStringLiteral("确定Enter"), this);
    btn1->setObjectName(QStringLiteral("btn1"));
    btn1->setDefault(true);
    btn5 = new QPushButton(QStringLiteral("关闭ESC"), this);
    btn5->setObjectName(QStringLiteral("btn5"));
    btn5->setAutoDefault(false);
    bar->addWidget(btn1);
    bar->addWidget(btn5);
    root->addLayout(bar);
    connect(btn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(btn5, &QPushButton::clicked, this, &QDialog::reject);
    keyPreview()->setEnterMovesOn(true, true);
    keyPreview()->setCancelButton(btn5);
    edtInput->setFocus();
    edtInput->selectAll();
}

// Read only after exec() has returned Accepted; the callers ignore it otherwise.
double TfrmNewJe::value() const
{
    return edtInput->value();
}
