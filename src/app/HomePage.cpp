/*
 * Shows the workspace's home page: a fixed 600×380 picture centred on a pale background, with one
 * large tool button per row of the static shortcuts() table laid over it in a grid. Each button
 * carries its row's tag as a property. A click is reported only as the row's index through
 * shortcutClicked, leaving what to open to the receiver.
 */
#include "HomePage.h"

#include "Icons.h"

#include <QGridLayout>
#include <QLabel>
#include <QToolButton>

const QList<THomePage::Shortcut> &THomePage::shortcuts()
{
    // Built once on first call and shared. The row order is the index that shortcutClicked emits
    // and that shortcutImage follows, so a row added or moved must be matched in both.
    static const QList<Shortcut> list = {
        {"imgKc", QStringLiteral("库 存"), 1307, QStringLiteral("TfrmKcQry"), QStringLiteral("库存数量查询")},
        {"imgPos", QStringLiteral("前台零售"), 1102, QStringLiteral("TfrmDjLs"), QStringLiteral("前台零售")},
        {"imgCg", QStringLiteral("进货单"), 1101, QStringLiteral("TfrmDjCg"), QStringLiteral("进货单")},
        {"imgCb", QStringLiteral("计算成本"), 1202, QStringLiteral("TfrmCbCalc"), QString()},
        {"imgLs", QStringLiteral("零售日明细"), 1103, QStringLiteral("TfrmDjLsQry"), QStringLiteral("零售查询")},
        {"imgLr", QStringLiteral("经营利润"), 1309, QStringLiteral("TfrmSpMlb"), QStringLiteral("经营利润分析")},
    };
    return list;
}

namespace {
// Image numbers of the navigation icons that suit each shortcut.
constexpr int shortcutImage[] = {10, 1, 0, 6, 3, 11};

class Picture : public QLabel {
public:
    explicit Picture(QWidget *parent) : QLabel(parent)
    {
        setObjectName(QStringLiteral("imgHomePicture"));
        setFixedSize(600, 380);
        setPixmap(Icons::HomePicture(size()));
    }
};
} // namespace

THomePage::THomePage(QWidget *parent) : QWidget(parent), m_picture(new Picture(this))
{
    setObjectName(QStringLiteral("pageHomeBody"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xf7fafd));
    setPalette(pal);

    auto *grid = new QGridLayout(m_picture);
    grid->setContentsMargins(40, 70, 40, 30);
    grid->setHorizontalSpacing(40);
    grid->setVerticalSpacing(24);
    const QList<Shortcut> &list = shortcuts();
    for (int i = 0; i < list.size(); ++i) {
        auto *b = new QToolButton(m_picture);
        b->setObjectName(QLatin1String(list[i].name));
        b->setProperty("tag", list[i].tag);
        b->setText(list[i].label);
        // shortcutImage is indexed by the same i, so it needs at least as many entries as
        // shortcuts() has rows.
        b->setIcon(QIcon(Icons::NavPixmap(shortcutImage[i], 64)));
        b->setIconSize(QSize(64, 64));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        b->setCursor(Qt::PointingHandCursor);
        b->setMinimumSize(120, 110);
        b->setStyleSheet(QStringLiteral(
            "QToolButton { color: #1d3557; font-weight: bold; border: 1px solid transparent; border-radius: 8px; }"
            "QToolButton:hover { background: rgba(255,255,255,200); border-color: #8fb8e8; }"
            "QToolButton:focus { background: rgba(255,243,196,220); border: 2px solid #ffb000; }"
            "QToolButton:disabled { color: #9aa5b1; }"));
        // i is captured by value, so each button emits its own position.
        connect(b, &QToolButton::clicked, this, [this, i] { emit shortcutClicked(i); });
        // Three to a row: index 4 goes to row 4/3 = 1, column 4%3 = 1, so six rows of the table
        // make two grid rows of three.
        grid->addWidget(b, i / 3, i % 3, Qt::AlignCenter);
        m_buttons.append(b);
    }
}

void THomePage::resizeEvent(QResizeEvent *e)
{
    // After the base handling the picture is recentred. A page of 800×500 puts it at (100, 60). A
    // page smaller than the picture gives negative offsets, so it is clipped equally on both
    // sides.
    QWidget::resizeEvent(e);
    // The picture stays in the middle of the page.
    m_picture->move((width() - m_picture->width()) / 2, (height() - m_picture->height()) / 2);
}
