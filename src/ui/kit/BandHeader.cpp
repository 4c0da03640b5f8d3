/*
 * Draws a horizontal header in two levels when any column has a band title. sizeHint doubles the
 * height. paintSection draws a banded column's own title in the lower half only. paintEvent then
 * draws each run of neighbouring visible columns that share a band as one cell across the upper
 * half. A column with an empty band falls through to the ordinary full-height section.
 */
#include "BandHeader.h"

#include <QPainter>
#include <QStyleOptionHeader>

BandHeader::BandHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignCenter);
}

void BandHeader::setBands(const QStringList &bands)
{
    m_bands = bands;
    updateGeometry();
    viewport()->update();
}

bool BandHeader::hasBands() const
{
    for (const QString &b : m_bands)
        if (!b.isEmpty())
            return true;
    return false;
}

QSize BandHeader::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    // A band list that is all empty keeps the single-level height.
    if (hasBands())
        s.setHeight(s.height() * 2);
    return s;
}

void BandHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    if (bandOf(logicalIndex).isEmpty()) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    QRect lower = rect;
    // The top half is left for the band cell drawn in paintEvent; for a 24 px section the title's
    // rect starts 12 px down.
    lower.setTop(rect.top() + rect.height() / 2);
    QHeaderView::paintSection(painter, lower, logicalIndex);
}

void BandHeader::paintEvent(QPaintEvent *event)
{
    // Sections are painted first, so the band cells drawn afterwards lie on top of them.
    QHeaderView::paintEvent(event);
    if (!hasBands())
        return;
    QPainter p(viewport());
    const int half = viewport()->height() / 2;
    // Runs of neighbouring visible columns with the same band share one band cell.
    int v = 0;
    while (v < count()) {
        const int logical = logicalIndex(v);
        const QString band = bandOf(logical);
        if (band.isEmpty() || isSectionHidden(logical)) {
            ++v;
            continue;
        }
        const int left = sectionViewportPosition(logical);
        int right = left + sectionSize(logical);
        int w = v + 1;
        // Hidden columns are skipped rather than ending the run, so one band cell spans across
        // them; only a different band ends it.
        for (; w < count(); ++w) {
            const int next = logicalIndex(w);
            if (isSectionHidden(next))
                continue;
            if (bandOf(next) != band)
                break;
            right = sectionViewportPosition(next) + sectionSize(next);
        }
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        opt.rect = QRect(left, 0, right - left, half);
        opt.text = band;
        opt.textAlignment = Qt::AlignCenter;
        opt.section = logical;
        opt.position = QStyleOptionHeader::Middle;
        style()->drawControl(QStyle::CE_Header, &opt, &p, this);
        // Resumes at the first column outside the run, so each band cell is drawn once.
        v = w;
    }
}
