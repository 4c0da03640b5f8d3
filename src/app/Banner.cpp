/*
 * Builds the fixed-height band across the top of the main window. It holds a logo, a two-line text
 * block and three picture buttons in one row, over a painted blue gradient. The buttons come from
 * pictureButton and are kept in the public imgHome, imgHelp and imgExit fields, so the owning
 * window connects their clicks. The banner itself reacts to none of them.
 */
#include "Banner.h"

#include "Icons.h"
#include "ScreenLook.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

// Makes one banner button with a 30-pixel glyph above its text. It never takes keyboard focus, so
// clicking it leaves the keyboard where it was. The minimum width of 76 gives short labels the
// same width as longer ones up to that size.
static QToolButton *pictureButton(QWidget *parent, const char *name, const QString &text, Icons::Glyph glyph)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setIcon(QIcon(Icons::GlyphPixmap(glyph, 30)));
    b->setIconSize(QSize(30, 30));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumWidth(76);
    return b;
}

TBanner::TBanner(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pnlBanner"));
    setFixedHeight(68);
    // The sheet cascades to every label and tool button in the band. The edition and slogan labels
    // set their own sheets below to override the white text colour.
    setStyleSheet(QStringLiteral(
        "QLabel { color: white; background: transparent; }"
        "QToolButton { color: white; border: 1px solid transparent; border-radius: 4px; padding: 1px 4px; }"
        "QToolButton:hover { background: rgba(255,255,255,40); border-color: rgba(255,255,255,90); }"
        "QToolButton:pressed { background: rgba(0,0,0,40); }"));

    auto *logo = new QLabel(this);
    logo->setPixmap(Icons::AppLogo(48));
    auto *title = new QLabel(QStringLiteral("Tesmira进销存管理系统"), this);
    title->setObjectName(QStringLiteral("lblTitle"));
    QFont tf = ScreenFont();
    tf.setPixelSize(24);
    tf.setBold(true);
    title->setFont(tf);
    auto *edition = new QLabel(QStringLiteral("商贸零售版"), this);
    edition->setObjectName(QStringLiteral("lblEdition"));
    edition->setStyleSheet(QStringLiteral("QLabel { color: #ffe27a; border: 1px solid #ffe27a; border-radius: 3px;"
                                          " padding: 1px 5px; }"));
    auto *slogan = new QLabel(QStringLiteral("简单、好用的进销存软件！"), this);
    slogan->setObjectName(QStringLiteral("lblSlogan"));
    slogan->setStyleSheet(QStringLiteral("QLabel { color: #d9e9ff; }"));

    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(10);
    titleRow->addWidget(title);
    titleRow->addWidget(edition, 0, Qt::AlignVCenter);
    titleRow->addStretch(1);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addStretch(1);
    texts->addLayout(titleRow);
    texts->addWidget(slogan);
    texts->addStretch(1);

    imgHome = pictureButton(this, "imgHome", QStringLiteral("系统首页"), Icons::Glyph::Home);
    imgHelp = pictureButton(this, "imgHelp", QStringLiteral("帮助主题"), Icons::Glyph::Help);
    imgExit = pictureButton(this, "imgExit", QStringLiteral("退出系统"), Icons::Glyph::Exit);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 2, 12, 2);
    row->setSpacing(10);
    row->addWidget(logo);
    row->addLayout(texts, 1);
    row->addWidget(imgHome);
    row->addWidget(imgHelp);
    row->addWidget(imgExit);
}

void TBanner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The gradient runs from x 0 to the current width, so it is rebuilt on each paint and
    // stretches with the window. The darker rule then goes on the bottom pixel row, height()-1,
    // which is row 67 of the fixed 68.
    QLinearGradient g(0, 0, width(), 0);
    g.setColorAt(0, QColor(0x164f96));
    g.setColorAt(0.6, QColor(0x2a74c6));
    g.setColorAt(1, QColor(0x3f8fdc));
    p.fillRect(rect(), g);
    p.setPen(QColor(0x0f3a70));
    p.drawLine(0, height() - 1, width(), height() - 1);
}
