/*
 * Paints a DataGrid's footer row in the grid's own colours. The constructor sets a bold font, and
 * rowHeight and textWidth measure with that font. paintEvent places each visible column's cell at
 * the header's viewport position, so the cells follow horizontal scrolling. The texts and
 * alignments come from the grid.
 */
#include "GridFooter.h"

#include "DataGrid.h"

#include <QHeaderView>
#include <QPainter>

namespace {
constexpr int TextMargin = 4; // between a footer text and its cell's sides
}

GridFooter::GridFooter(DataGrid *grid) : QWidget(grid), m_grid(grid)
{
    setObjectName(QStringLiteral("footer"));
    QFont f = font();
    f.setBold(true);
    setFont(f);
}

int GridFooter::rowHeight() const
{
    // Bold font height plus 8 pixels of room above and below the text.
    return fontMetrics().height() + 8;
}

int GridFooter::textWidth(const QString &text) const
{
    // Margin on both sides plus one pixel for the cell's dividing line. Empty text needs no width.
    // Example: text 40 px wide needs 40 + 8 + 1 = 49.
    return text.isEmpty() ? 0 : fontMetrics().horizontalAdvance(text) + 2 * TextMargin + 1;
}

void GridFooter::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::ToolTipBase));
    const QHeaderView *h = m_grid->horizontalHeader();
    const QColor line = palette().color(QPalette::Mid);
    p.setPen(line);
    p.drawLine(0, 0, width(), 0);
    for (int col = 0; col < m_grid->columnCount(); ++col) {
        if (m_grid->isColumnHidden(col))
            continue;
        const int x = h->sectionViewportPosition(col);
        const int w = h->sectionSize(col);
        // A column scrolled wholly off either side is neither drawn nor given a divider.
        if (x + w < 0 || x > width())
            continue;
        const QRect cell(x, 0, w, height());
        p.setPen(line);
        // Every visible cell gets its right divider, even when its footer text is empty.
        p.drawLine(cell.right(), 0, cell.right(), height());
        const QString text = m_grid->footerText(col);
        if (text.isEmpty())
            continue;
        p.setPen(palette().color(QPalette::ToolTipText));
        p.drawText(cell.adjusted(TextMargin, 0, -TextMargin, 0), int(m_grid->footerAlignment(col) | Qt::AlignVCenter),
                   text);
    }
}
