/*
 * Builds a scrolling vertical bar of collapsible groups. Each group is a box holding a checkable
 * header and a body of entry buttons, and setExpanded keeps the header's checked state and the
 * body's visibility in step. Entries are numbered over the whole bar in m_items, while each Group
 * only counts its own. reachable and focusBar therefore recover positions by summing those counts,
 * which assumes a group's entries are added before the next group's. Clicks surface as
 * groupExpanded and itemClicked. Key presses on any button reach eventFilter, which moves focus
 * over the list reachable builds.
 */
#include "NavBar.h"

#include <QKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>

// m_inner has no parent until setWidget hands it to the scroll area; the layout belongs to
// m_inner.
TNavBar::TNavBar(QWidget *parent) : QScrollArea(parent), m_inner(new QWidget), m_layout(new QVBoxLayout(m_inner))
{
    setObjectName(QStringLiteral("nav"));
    // A resizable widget stretches the inner widget to the viewport width, so only vertical
    // scrolling is needed.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    m_inner->setObjectName(QStringLiteral("navInner"));
    m_layout->setContentsMargins(6, 6, 6, 6);
    m_layout->setSpacing(6);
    // This stretch stays last; addGroup inserts each box before it so groups stack at the top.
    m_layout->addStretch(1);
    setWidget(m_inner);
    // The selectors match the dynamic properties navGroup, navBody and navItem that addGroup and
    // addItem set on their widgets.
    setStyleSheet(QStringLiteral(
        "#navInner { background: #e6eef8; }"
        "QToolButton[navGroup=\"true\"] { color: white; font-weight: bold; text-align: left;"
        "  border: 1px solid #2a64a8; border-radius: 4px; padding: 4px 6px;"
        "  background: qlineargradient(x1:0,y1:0,x2:0,y2:1, stop:0 #4f93dc, stop:1 #2c6db8); }"
        "QToolButton[navGroup=\"true\"]:hover { background: qlineargradient(x1:0,y1:0,x2:0,y2:1,"
        "  stop:0 #64a6ec, stop:1 #3a7cc8); }"
        "QWidget[navBody=\"true\"] { background: white; border: 1px solid #b8cde6; border-top: none; }"
        "QToolButton[navItem=\"true\"] { border: none; padding: 3px 6px; color: #1d3557; text-align: left; }"
        "QToolButton[navItem=\"true\"]:hover { background: #fff3c4; color: #b04a00; border-radius: 3px; }"
        // The button the keys reached.
        "QToolButton[navGroup=\"true\"]:focus { border: 2px solid #ffb000; }"
        "QToolButton[navItem=\"true\"]:focus { background: #fff3c4; color: #b04a00; border: 1px dotted #b04a00;"
        "  border-radius: 3px; }"));
}

// Deleting a box also deletes its header, body and entry buttons, so m_items would hold dead
// pointers until it is cleared just after.
void TNavBar::clear()
{
    for (const Group &g : std::as_const(m_groups))
        delete g.box;
    m_groups.clear();
    m_items.clear();
}

int TNavBar::addGroup(const QString &caption, const QIcon &icon)
{
    // The index is the list size before the append; for example, the third group gets 2.
    const int index = m_groups.size();
    Group g;
    g.box = new QWidget(m_inner);
    auto *boxLayout = new QVBoxLayout(g.box);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    boxLayout->setSpacing(0);
    g.header = new QToolButton(g.box);
    g.header->setObjectName(QStringLiteral("navGroup%1").arg(index));
    g.header->setProperty("navGroup", true);
    g.header->setText(caption);
    g.header->setIcon(icon);
    g.header->setIconSize(QSize(24, 24));
    g.header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    g.header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The checked state is the expanded flag that isExpanded, reachable and focusBar read.
    g.header->setCheckable(true);
    g.header->setFocusPolicy(Qt::ClickFocus); // reached by keys through focusBar(), not by Tab
    // Routes this button's key presses to eventFilter.
    g.header->installEventFilter(this);
    g.header->setCursor(Qt::PointingHandCursor);
    g.body = new QWidget(g.box);
    g.body->setProperty("navBody", true);
    g.body->setAttribute(Qt::WA_StyledBackground);
    g.bodyLayout = new QVBoxLayout(g.body);
    g.bodyLayout->setContentsMargins(8, 4, 4, 4);
    g.bodyLayout->setSpacing(1);
    // Starts hidden to match the unchecked header.
    g.body->hide();
    boxLayout->addWidget(g.header);
    boxLayout->addWidget(g.body);
    m_layout->insertWidget(m_layout->count() - 1, g.box);
    // clicked carries the new checked state. setChecked does not emit clicked, so groupExpanded
    // fires only on a user click or Enter/Space, and only on opening.
    connect(g.header, &QToolButton::clicked, this, [this, index](bool checked) {
        setExpanded(index, checked);
        if (checked)
            emit groupExpanded(index);
    });
    m_groups.append(g);
    return index;
}

int TNavBar::addItem(int group, const QString &caption, const QIcon &icon)
{
    // group must be an existing index; there is no bounds check here.
    Group &g = m_groups[group];
    // With group 0 holding 3 entries, the first entry of group 1 gets position 3.
    const int position = m_items.size();
    auto *b = new QToolButton(g.body);
    b->setObjectName(QStringLiteral("navItem%1").arg(position));
    b->setProperty("navItem", true);
    b->setText(caption);
    b->setIcon(icon);
    b->setIconSize(QSize(24, 24));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setFocusPolicy(Qt::ClickFocus);
    b->installEventFilter(this);
    g.bodyLayout->addWidget(b);
    ++g.items;
    // The signal carries the bar-wide position, not the group.
    connect(b, &QToolButton::clicked, this, [this, position] { emit itemClicked(position); });
    m_items.append(b);
    return position;
}

int TNavBar::groupItemCount(int group) const
{
    // value() yields a default Group for a bad index, so the count is 0.
    return m_groups.value(group).items;
}

QString TNavBar::groupCaption(int group) const
{
    return group >= 0 && group < m_groups.size() ? m_groups[group].header->text() : QString();
}

bool TNavBar::isGroupVisible(int group) const
{
    // isHidden reads the box's own hidden flag, so the answer holds even before the bar is shown
    // on screen.
    return group >= 0 && group < m_groups.size() && !m_groups[group].box->isHidden();
}

void TNavBar::setGroupVisible(int group, bool visible)
{
    m_groups[group].box->setVisible(visible);
}

bool TNavBar::isExpanded(int group) const
{
    return group >= 0 && group < m_groups.size() && m_groups[group].header->isChecked();
}

void TNavBar::setExpanded(int group, bool expanded)
{
    // Also used to close groups without emitting any signal.
    Group &g = m_groups[group];
    g.header->setChecked(expanded);
    g.body->setVisible(expanded);
}

QToolButton *TNavBar::groupButton(int group) const
{
    // An index out of range yields a null button.
    return m_groups.value(group).header;
}

QToolButton *TNavBar::itemButton(int position) const
{
    return m_items.value(position);
}

QList<QToolButton *> TNavBar::reachable() const
{
    QList<QToolButton *> list;
    // position advances over every entry of every group, including hidden or closed ones, so it
    // stays aligned with m_items. An entry is listed only when its group is shown and open and the
    // entry is enabled and not hidden.
    int position = 0;
    for (const Group &g : m_groups) {
        const bool shown = !g.box->isHidden();
        if (shown)
            list << g.header;
        for (int i = 0; i < g.items; ++i, ++position)
            if (shown && g.header->isChecked() && m_items[position]->isEnabled() && !m_items[position]->isHidden())
                list << m_items[position];
    }
    return list;
}

void TNavBar::keyFocus(QToolButton *b)
{
    // A null from list.value on an empty list or a bad index is ignored.
    if (!b)
        return;
    b->setFocus(Qt::ShortcutFocusReason);
    // Scrolls the bar so that the focused button is in view.
    ensureWidgetVisible(b);
}

void TNavBar::focusBar()
{
    int position = 0;
    for (const Group &g : std::as_const(m_groups)) {
        // Takes the first shown, open group that has entries and focuses its first entry. Failing
        // that, it focuses the first reachable button, or does nothing if there is none.
        if (!g.box->isHidden() && g.header->isChecked() && g.items > 0) {
            keyFocus(m_items[position]);
            return;
        }
        position += g.items;
    }
    keyFocus(reachable().value(0));
}

bool TNavBar::eventFilter(QObject *watched, QEvent *e)
{
    auto *b = qobject_cast<QToolButton *>(watched);
    // Only key presses on the bar's buttons are handled here.
    if (!b || e->type() != QEvent::KeyPress)
        return QScrollArea::eventFilter(watched, e);
    const auto *k = static_cast<QKeyEvent *>(e);
    const QList<QToolButton *> list = reachable();
    // at is -1 for a button missing from the list. Down then goes to 0, Up stays at 0, and Left
    // finds nothing.
    const int at = int(list.indexOf(b));
    switch (k->key()) {
    case Qt::Key_Down:
        // Clamped at the end: with 5 buttons, Down from index 4 stays on 4.
        keyFocus(list.value(qMin(at + 1, int(list.size()) - 1)));
        return true;
    case Qt::Key_Up:
        keyFocus(list.value(qMax(at - 1, 0)));
        return true;
    case Qt::Key_Home:
        keyFocus(list.value(0));
        return true;
    case Qt::Key_End:
        keyFocus(list.value(int(list.size()) - 1));
        return true;
    case Qt::Key_Left:
        // Walks back to the nearest header. On a header it stays put.
        for (int i = at; i >= 0; --i)
            if (list[i]->property("navGroup").toBool()) {
                keyFocus(list[i]);
                break;
            }
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // A header toggles through its clicked handler, and an entry emits itemClicked.
        b->click();
        // An opened group: on to its first entry.
        if (b->property("navGroup").toBool() && b->isChecked()) {
            // The list is rebuilt because opening the group added its entries.
            const QList<QToolButton *> now = reachable();
            const int i = int(now.indexOf(b));
            // Moves only if the next button is an entry; a group with no reachable entries keeps
            // the header focused.
            if (i + 1 < now.size() && now[i + 1]->property("navItem").toBool())
                keyFocus(now[i + 1]);
        }
        return true;
    case Qt::Key_Escape:
        // The bar does not move focus itself; whoever receives the signal decides where it goes.
        emit leaveRequested();
        return true;
    default:
        return QScrollArea::eventFilter(watched, e);
    }
}
