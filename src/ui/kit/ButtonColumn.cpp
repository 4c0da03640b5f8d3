/*
 * Lays out function buttons in a vertical area and shows one page of them at a time. addItem
 * places each button after the last one and before the trailing stretch, and records it with its
 * item. Any change of content, button height, spacing or area height reruns calcPages and then
 * showPage, which recompute page size, count and current page and show only that page's buttons.
 * Clicks and key lookups resolve to a list index, and itemClicked carries that index with the
 * stored item.
 */
#include "ButtonColumn.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

static QPushButton *pageButton(const QString &name, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setFocusPolicy(Qt::NoFocus);
    QSizePolicy sp = b->sizePolicy();
    sp.setRetainSizeWhenHidden(true);
    b->setSizePolicy(sp);
    return b;
}

ButtonColumn::ButtonColumn(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("menu"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    m_area = new QWidget(this);
    // With the Ignored vertical policy the area takes whatever height the column gives it instead
    // of growing to fit all its buttons, which is why paging is needed.
    m_area->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    m_areaLayout = new QVBoxLayout(m_area);
    m_areaLayout->setContentsMargins(2, 2, 2, 2);
    m_areaLayout->setSpacing(m_spacing);
    // The layout sets no minimum size on the area, so many buttons cannot force it taller.
    m_areaLayout->setSizeConstraint(QLayout::SetNoConstraint);
    // The trailing stretch keeps the buttons packed at the top; addItem inserts before it.
    m_areaLayout->addStretch(1);
    layout->addWidget(m_area, 1);
    // Routes the area's resize events to eventFilter, which repages.
    m_area->installEventFilter(this);

    // The page controls keep their place when hidden, so the page size does not flicker.
    m_lblPage = new QLabel(this);
    m_lblPage->setObjectName(QStringLiteral("lblPage"));
    m_lblPage->setAlignment(Qt::AlignCenter);
    QSizePolicy sp = m_lblPage->sizePolicy();
    sp.setRetainSizeWhenHidden(true);
    m_lblPage->setSizePolicy(sp);
    m_btnPageUp = pageButton(QStringLiteral("btnPageUp"), QStringLiteral("上页(Page  Up )"), this);
    m_btnPageDown = pageButton(QStringLiteral("btnPageDown"), QStringLiteral("下页(Page Down)"), this);
    layout->addWidget(m_lblPage);
    layout->addWidget(m_btnPageUp);
    layout->addWidget(m_btnPageDown);
    connect(m_btnPageUp, &QPushButton::clicked, this, &ButtonColumn::pageUp);
    connect(m_btnPageDown, &QPushButton::clicked, this, &ButtonColumn::pageDown);
    calcPages();
    showPage();
}

void ButtonColumn::clear()
{
    for (const Entry &e : m_items)
        delete e.button;
    m_items.clear();
    // Back to page 1 before repaging, so the emptied column starts over at its first page.
    m_curPage = 1;
    calcPages();
    showPage();
}

int ButtonColumn::addItem(const QString &caption, const TFuncItemObject &item, const QString &keyHint)
{
    auto *b = new QPushButton(caption, m_area);
    if (!keyHint.isEmpty()) {
        auto *hint = new QLabel(keyHint, b);
        hint->setObjectName(QStringLiteral("lblKey"));
        hint->setAttribute(Qt::WA_TransparentForMouseEvents);
        hint->setStyleSheet(QStringLiteral("QLabel { color: #2a64a8; font-size: 11px; }"));
        auto *hl = new QHBoxLayout(b);
        hl->setContentsMargins(0, 0, 5, 0);
        hl->addStretch(1);
        hl->addWidget(hint, 0, Qt::AlignRight | Qt::AlignVCenter);
    }
    b->setFocusPolicy(Qt::NoFocus); // a click fires it; the focus stays where the cashier types
    b->setFixedHeight(m_buttonHeight);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    b->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding-left: 3px; }"));
    // The count before appending is both the new list index and the layout position just ahead of
    // the stretch.
    const int index = int(m_items.size());
    m_areaLayout->insertWidget(index, b);
    m_items.append(Entry{b, item});
    // The index is found at click time by matching the button pointer.
    connect(b, &QPushButton::clicked, this, [this, b] {
        for (int i = 0; i < m_items.size(); ++i)
            if (m_items[i].button == b)
                click(i);
    });
    calcPages();
    showPage();
    return index;
}

QString ButtonColumn::caption(int index) const
{
    return m_items.at(index).button->text();
}

void ButtonColumn::setButtonHeight(int px)
{
    // At least 1 px, so the divisor in calcPages is never zero even with spacing 0.
    m_buttonHeight = qMax(1, px);
    for (const Entry &e : m_items)
        e.button->setFixedHeight(m_buttonHeight);
    calcPages();
    showPage();
}

void ButtonColumn::setSpacing(int px)
{
    m_spacing = qMax(0, px);
    m_areaLayout->setSpacing(m_spacing);
    calcPages();
    showPage();
}

void ButtonColumn::setPageButtonTexts(const QString &up, const QString &down)
{
    m_btnPageUp->setText(up);
    m_btnPageDown->setText(down);
}

void ButtonColumn::calcPages()
{
    const QMargins m = m_areaLayout->contentsMargins();
    // One spacing fewer than buttons fits: the last button needs none below it.
    const int usable = m_area->height() - m.top() - m.bottom() + m_spacing;
    m_pageSize = qMax(1, usable / (m_buttonHeight + m_spacing));
    // Ceiling division: 17 buttons at 8 per page make 3 pages, and an empty column still has 1
    // page.
    m_pageCount = qMax(1, (int(m_items.size()) + m_pageSize - 1) / m_pageSize);
    // Pulls the current page back when the count shrinks, for example from page 3 to 2 after a
    // resize.
    m_curPage = qBound(1, m_curPage, m_pageCount);
}

void ButtonColumn::showPage()
{
    m_lblPage->setText(QStringLiteral("第%1页/共%2页").arg(m_curPage).arg(m_pageCount));
    const bool paged = m_pageCount > 1;
    m_lblPage->setVisible(paged);
    m_btnPageUp->setVisible(paged);
    m_btnPageDown->setVisible(paged);
    m_btnPageUp->setEnabled(m_curPage > 1);
    m_btnPageDown->setEnabled(m_curPage < m_pageCount);
    // Page 2 with page size 8 shows indices 8 to 15.
    const int first = (m_curPage - 1) * m_pageSize;
    for (int i = 0; i < m_items.size(); ++i)
        m_items[i].button->setVisible(i >= first && i < first + m_pageSize);
}

bool ButtonColumn::pageUp()
{
    if (m_curPage <= 1)
        return false;
    --m_curPage;
    showPage();
    return true;
}

bool ButtonColumn::pageDown()
{
    if (m_curPage >= m_pageCount)
        return false;
    ++m_curPage;
    showPage();
    return true;
}

int ButtonColumn::findByKey(int key, int shift) const
{
    // Key 0 never matches, so items whose key is 0 cannot be reached from the keyboard.
    if (key == 0)
        return -1;
    for (int i = 0; i < m_items.size(); ++i) {
        const TFuncItemObject &o = m_items[i].object;
        if (o.key == key && (shift == kIgnoreShift || o.shift == shift))
            return i;
    }
    return -1;
}

int ButtonColumn::ShiftIndex(Qt::KeyboardModifiers modifiers)
{
    const Qt::KeyboardModifiers held = modifiers & (Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier);
    if (held == Qt::ShiftModifier)
        return 0;
    if (held == Qt::AltModifier)
        return 1;
    if (held == Qt::ControlModifier)
        return 2;
    // Two or more modifiers together, such as Shift and Ctrl, also give 255, since the masked
    // value must equal exactly one flag.
    return 255;
}

void ButtonColumn::click(int index)
{
    // Out-of-range indices are ignored, so a -1 from findByKey can be passed straight in.
    if (index >= 0 && index < m_items.size())
        emit itemClicked(index, m_items[index].object);
}

// The button area changed its height: so may the page size.
bool ButtonColumn::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_area && event->type() == QEvent::Resize) {
        calcPages();
        showPage();
    }
    // The event is passed on, so the area still resizes normally.
    return QWidget::eventFilter(watched, event);
}
