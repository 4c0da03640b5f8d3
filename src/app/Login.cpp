/*
 * Runs the log-in dialog: a borderless window whose background picture doubles as the drag and
 * resize handle, with a white panel holding the operator code, password and a read-only name box.
 * The code is looked up through OperLogin whenever its box loses focus, filling FOperNo, FOperName
 * and FPwd. btnOkClick repeats the look-up if the text changed since, then checks the typed
 * password against the remembered row. Only on a match does it record the operator with
 * SetCurrentSession and accept; Cancel rejects.
 */
#include "Login.h"

#include "AppSession.h"

#include "Icons.h"
#include "KeyPreview.h"
#include "Messages.h"
#include "ModalBase.h"
#include "OperLogin.h"
#include "ScreenLook.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

TfrmLogin::TfrmLogin(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Tesmira进销存管理系统 - 登录"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFont(ScreenFont());
    setFixedSize(561, 320);

    const QPixmap face = Icons::LoginPicture(size());
    // The picture label fills the whole dialog and is created first, so the panel created after it
    // sits on top. Its mouse events are filtered to move or resize the frameless window.
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(rect());
    Image1->setPixmap(face);
    Image1->installEventFilter(this);

    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("pnlLogin"));
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(QStringLiteral(
        "#pnlLogin { background: white; border: 1px solid #9cc0e6; border-radius: 8px; }"
        "QLineEdit { border: 1px solid #9cb6d6; border-radius: 3px; padding: 3px 5px; min-height: 20px; }"
        "QLineEdit:focus { border-color: #2f7fd6; }"
        "QLineEdit:read-only { background: #eef1f5; color: #4a5563; }"
        "QPushButton { min-width: 88px; min-height: 30px; border: 1px solid #2a64a8; border-radius: 4px;"
        "  color: white; background: qlineargradient(x1:0,y1:0,x2:0,y2:1, stop:0 #4f93dc, stop:1 #2c6db8); }"
        "QPushButton:hover { background: qlineargradient(x1:0,y1:0,x2:0,y2:1, stop:0 #64a6ec, stop:1 #3a7cc8); }"
        "QPushButton:focus { border: 2px solid #f2b233; }"
        "QPushButton#btnCancel { color: #1d3557; border-color: #9cb6d6;"
        "  background: qlineargradient(x1:0,y1:0,x2:0,y2:1, stop:0 #ffffff, stop:1 #e3ecf7); }"));
    panel->setGeometry(28, 108, 505, 186);

    auto *lblCode = new QLabel(QStringLiteral("操作员编码："), panel);
    lblCode->setObjectName(QStringLiteral("lblCode"));
    edtCode = new QLineEdit(panel);
    edtCode->setObjectName(QStringLiteral("edtCode"));
    edtCode->setMaxLength(50);
    edtCode->installEventFilter(this);
    auto *lblPwd = new QLabel(QStringLiteral("密  码："), panel);
    lblPwd->setObjectName(QStringLiteral("lblPwd"));
    edtPwd = new QLineEdit(panel);
    edtPwd->setObjectName(QStringLiteral("edtPwd"));
    edtPwd->setMaxLength(18);
    edtPwd->setEchoMode(QLineEdit::Password);
    auto *Label1 = new QLabel(QStringLiteral("姓名："), panel);
    Label1->setObjectName(QStringLiteral("Label1"));
    edtName = new QLineEdit(panel);
    edtName->setObjectName(QStringLiteral("edtName"));
    edtName->setReadOnly(true);
    // Filled only by the look-up and skipped by Tab.
    edtName->setFocusPolicy(Qt::NoFocus);
    auto *Label2 = new QLabel(QStringLiteral("默认编码 001，密码空"), panel);
    Label2->setObjectName(QStringLiteral("Label2"));
    QFont small = ScreenFont();
    small.setPixelSize(12);
    Label2->setFont(small);
    Label2->setStyleSheet(QStringLiteral("color: navy;"));
    btnOk = new QPushButton(QStringLiteral("登 录"), panel);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(QStringLiteral("取 消"), panel);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(26, 18, 26, 12);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    for (QLabel *l : {lblCode, lblPwd, Label1})
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(lblCode, 0, 0);
    grid->addWidget(edtCode, 0, 1);
    grid->addWidget(lblPwd, 1, 0);
    grid->addWidget(edtPwd, 1, 1);
    grid->addWidget(Label1, 2, 0);
    grid->addWidget(edtName, 2, 1);
    grid->addWidget(Label2, 3, 1);
    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(12);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    buttons->addStretch(1);
    grid->addLayout(buttons, 0, 2, 3, 1);
    grid->setColumnMinimumWidth(2, 100);
    grid->setColumnStretch(1, 1);
    grid->setColumnMinimumWidth(1, 220);

    setTabOrder(edtCode, edtPwd);
    setTabOrder(edtPwd, btnOk);
    setTabOrder(btnOk, btnCancel);

    auto *keys = new KeyPreview(this); // FormKeyPress
    keys->setEnterMovesOn(true);
    keys->setCancelButton(btnCancel);

    connect(btnOk, &QPushButton::clicked, this, &TfrmLogin::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // With auto-default off, neither button becomes the dialog's default. Enter is then left to
    // the KeyPreview, which is set to move on to the next control.
    btnOk->setAutoDefault(false);
    btnCancel->setAutoDefault(false);
    TfrmModalBase::CentreWindow(this);
    edtCode->setFocus();
}

void TfrmLogin::forgetOperator()
{
    // Leaves m_lookedUp alone; each caller decides whether the current text counts as looked up.
    FOperNo.clear();
    FOperName.clear();
    FPwd.clear();
    edtName->clear();
}

bool TfrmLogin::edtCodeExit()
{
    const QString code = edtCode->text();
    // Recorded before the look-up, so btnOkClick, which compares against it, does not look the
    // same text up twice.
    m_lookedUp = code;
    if (code.isEmpty()) {
        // An emptied box logs in nobody.
        forgetOperator();
        return true;
    }
    const std::optional<OperLogin::OperatorRow> op = OperLogin::FindOperator(code);
    if (!op) {
        forgetOperator();
        // The unknown code is wiped from both the box and m_lookedUp, so both read empty. A
        // following OK then reports a missing code instead of searching again.
        edtCode->clear();
        m_lookedUp.clear();
        Msg::Error(QStringLiteral("编码不存在！"), this);
        edtCode->setFocus();
        return false;
    }
    FOperNo = op->operno;
    FOperName = op->opername;
    FPwd = op->pwd;
    edtName->setText(FOperName);
    return true;
}

void TfrmLogin::btnOkClick()
{
    // A code typed without leaving the box (a key instead of the mouse) is looked up now.
    if (edtCode->text() != m_lookedUp && !edtCodeExit())
        return;
    // Reached with an empty or refused code, since both leave FOperNo empty.
    if (FOperNo.isEmpty()) {
        Msg::Refuse(QStringLiteral("请输入操作员编码"), this);
        edtCode->setFocus();
        return;
    }
    // The password is checked against the row remembered at look-up time, not read again.
    const OperLogin::OperatorRow op{FOperNo, FOperName, FPwd};
    if (!OperLogin::CheckPassword(op, edtPwd->text())) {
        Msg::Refuse(QStringLiteral("密码不正确"), this);
        return;
    }
    SetCurrentSession({op.operno, op.opername});
    accept();
}

bool TfrmLogin::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edtCode && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason why = static_cast<QFocusEvent *>(event)->reason();
        // Switching windows or opening a menu does not leave the box.
        if (why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason)
            edtCodeExit();
    } else if (watched == Image1) {
        auto *m = static_cast<QMouseEvent *>(event);
        // Returning true swallows the press and the moves of a manual drag, so the label does
        // nothing else with them. The release is passed on after the drag ends.
        if (event->type() == QEvent::MouseButtonPress && m->button() == Qt::LeftButton) {
            Image1MouseDown(m);
            return true;
        }
        if (event->type() == QEvent::MouseMove && m_dragging) {
            // Keeps the pressed point under the pointer. With the frame at (100, 100) and a press
            // at global (150, 120), m_dragOffset is (50, 20); a pointer at (300, 200) then puts
            // the frame at (250, 180).
            move(m->globalPosition().toPoint() - m_dragOffset);
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease)
            m_dragging = false;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmLogin::Image1MouseDown(QMouseEvent *e)
{
    const QPoint p = e->position().toPoint();
    Qt::Edges edges;
    // Edge bands on the 561-pixel-wide dialog: x below 5 resizes from the top-left corner at any
    // height, and x from 556 on from the top-right. Otherwise y below 3 resizes from the top, and
    // anywhere else moves. A press at (558, 200) therefore starts a top-right resize.
    if (p.x() < 5)
        edges = Qt::TopEdge | Qt::LeftEdge;
    else if (p.x() >= width() - 5)
        edges = Qt::TopEdge | Qt::RightEdge;
    else if (p.y() < 3)
        edges = Qt::TopEdge;
    QWindow *w = windowHandle();
    // A window manager that accepts the resize or move ends the work here. If it refuses, or there
    // is no native window, the code falls through to the manual drag, which moves the window even
    // for a press on an edge band.
    if (w && edges && w->startSystemResize(edges))
        return;
    if (w && !edges && w->startSystemMove())
        return;
    // No window manager to ask: move the window ourselves.
    m_dragging = true;
    m_dragOffset = e->globalPosition().toPoint() - frameGeometry().topLeft();
}
