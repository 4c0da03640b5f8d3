/*
 * Lays out a DataGrid on printed pages and paints it. The setters store a title, lines with
 * "%[name]" variables, and margins. preparePrinter chooses A4, the margins and the orientation.
 * print then splits the rows into pages before painting any page. printToPdf and preview each
 * build a high-resolution QPrinter and call preparePrinter before print, because print's layout
 * depends on the paint rect that the orientation gives. m_cancelled and m_pages describe the most
 * recent print.
 */
#include "GridPrinter.h"

#include "BusyProgress.h"
#include "DataGrid.h"
#include "PrintPreview.h"
#include "RecordTable.h"

#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPaintEngine>
#include <QPainter>
#include <QPrinter>
#include <cmath>
#include <memory>

GridPrinter::GridPrinter(DataGrid *grid, QObject *parent) : QObject(parent), m_grid(grid) {}

void GridPrinter::setMargins(double left, double top, double right, double bottom)
{
    m_margins[0] = left;
    m_margins[1] = top;
    m_margins[2] = right;
    m_margins[3] = bottom;
}

void GridPrinter::addLine(const QString &text, double pointSize)
{
    m_lines.append(Line{text, pointSize});
}

void GridPrinter::setVariable(const QString &name, const QString &value)
{
    // "v1" is stored as "%[v1]"; a name already starting with "%[" is kept as it is.
    QString key = name;
    if (!key.startsWith(QLatin1String("%[")))
        key = QStringLiteral("%[") + key + QLatin1Char(']');
    m_vars.insert(key, value);
}

QString GridPrinter::substitute(const QString &text) const
{
    QString out = text;
    // Keys are replaced one after another in the map's sorted order. A value that holds a later
    // key's text is therefore replaced too.
    for (auto it = m_vars.cbegin(); it != m_vars.cend(); ++it)
        out.replace(it.key(), it.value());
    return out;
}

// Visible columns in grid order. A width of zero or less counts as 1, so every shown column gets
// some room on the page.
static QList<int> shownColumns(const DataGrid *grid, double *totalWidth)
{
    QList<int> cols;
    *totalWidth = 0;
    for (int c = 0; c < grid->columnCount(); ++c) {
        if (grid->isColumnVisible(c)) {
            cols.append(c);
            *totalWidth += qMax(1, grid->columnWidth(c));
        }
    }
    return cols;
}

void GridPrinter::preparePrinter(QPrinter *printer) const
{
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setPageMargins(QMarginsF(m_margins[0], m_margins[1], m_margins[2], m_margins[3]), QPageLayout::Millimeter);
    // Screen pixels at 96 per inch against the width a portrait page leaves.
    double total = 0;
    shownColumns(m_grid, &total);
    const double portraitMm =
        QPageSize(QPageSize::A4).size(QPageSize::Millimeter).width() - m_margins[0] - m_margins[2];
    // Example: columns totalling 800 px are 800 × 25.4 / 96 ≈ 211.7 mm. A4's 210 mm minus two 10
    // mm margins leaves 190 mm, so this page is landscape.
    const bool wide = total * 25.4 / 96.0 > portraitMm;
    printer->setPageOrientation(wide ? QPageLayout::Landscape : QPageLayout::Portrait);
}

namespace {
// A print of more pages shows its progress.
constexpr int ProgressPages = 5;

// One page: rows first to first + count − 1, and whether the footer row follows them.
struct PageSlice {
    int first;
    int count;
    bool footer;
};

void drawCell(QPainter &p, const QRectF &r, const QString &text, Qt::Alignment align, double pad)
{
    // The border is drawn even for an empty text, so the grid lines stay whole.
    p.drawRect(r);
    if (text.isEmpty())
        return;
    const QRectF inner = r.adjusted(pad, 0, -pad, 0);
    // The text is elided to the inner width so it never spills into the next cell.
    const QString shown = p.fontMetrics().elidedText(text, Qt::ElideRight, int(inner.width()));
    p.drawText(inner, int(align | Qt::AlignVCenter), shown);
}
} // namespace

bool GridPrinter::print(QPrinter *printer)
{
    m_cancelled = false;
    QPainter p;
    if (!p.begin(printer))
        return false;
    // Everything below is measured in device pixels at the printer's resolution.
    const QRectF paintRect = printer->pageLayout().paintRectPixels(printer->resolution());
    const double W = paintRect.width();
    const double H = paintRect.height();

    double totalPx = 0;
    const QList<int> cols = shownColumns(m_grid, &totalPx);
    if (totalPx <= 0)
        totalPx = 1;
    // Columns share the page width in proportion; the text shrinks with a wide list and
    // never grows beyond its screen size.
    const double s = qMin(printer->resolution() / 96.0, W / totalPx);
    QList<double> colW;
    for (int c : cols)
        colW.append(W * qMax(1, m_grid->columnWidth(c)) / totalPx);

    QFont cellFont = m_grid->font();
    cellFont.setPixelSize(qMax(1, int(std::lround(13 * s))));
    QFont boldFont = cellFont;
    boldFont.setBold(true);
    QFont titleFont = m_grid->font();
    titleFont.setPointSizeF(14);
    titleFont.setBold(true);
    QFont pageFont = m_grid->font();
    pageFont.setPointSizeF(9);

    const double rowH = QFontMetricsF(cellFont, printer).height() + 6 * s;
    const double pad = 3 * s;
    const double titleH = m_title.isEmpty() ? 0 : QFontMetricsF(titleFont, printer).height() * 1.8;
    double linesH = 0;
    QList<double> lineH;
    for (const Line &l : m_lines) {
        QFont f = m_grid->font();
        f.setPointSizeF(l.pointSize);
        lineH.append(QFontMetricsF(f, printer).height() * 1.4);
        linesH += lineH.last();
    }
    const double pageNoH = QFontMetricsF(pageFont, printer).height() * 1.6;
    const bool bands = m_grid->hasBands();
    const double headerH = rowH * (bands ? 2 : 1);
    const bool footer = m_grid->hasFooter();
    const RecordTable *table = m_grid->table();
    const int rows = table ? table->rows() : 0;

    QList<PageSlice> pages;
    for (int r = 0;;) {
        // Only the first page loses the room taken by the lines above the list.
        const double avail = H - titleH - (pages.isEmpty() ? linesH : 0) - headerH - pageNoH;
        // At least one row goes on each page, even when none fits, so r always advances. With no
        // rows, one page is made, holding only the footer if there is one.
        const int fit = qMax(1, int(avail / rowH));
        const int n = qMin(fit, rows - r);
        const bool lastRows = r + n == rows;
        // The footer fits after the last rows only if a row's room is left (n < fit). Otherwise a
        // page with no rows carries it. Example: fit 40 and rows 80 gives 3 pages.
        const bool footerHere = lastRows && (!footer || n < fit);
        pages.append(PageSlice{r, n, footerHere && footer});
        r += n;
        if (lastRows) {
            if (!footerHere)
                pages.append(PageSlice{r, 0, true});
            break;
        }
    }
    // The count includes a footer-only page.
    m_pages = int(pages.size());

    // A long list shows how far it is, with 取消.
    std::unique_ptr<BusyProgress> busy;
    if (pages.size() > ProgressPages)
        busy = std::make_unique<BusyProgress>(QStringLiteral("正在打印，请稍候..."), int(pages.size()),
                                              m_grid->window(), BusyProgress::CanCancel);
    QPen pen(Qt::black);
    pen.setWidthF(qMax(1.0, 0.8 * s));
    for (int pg = 0; pg < pages.size(); ++pg) {
        if (busy) {
            busy->setValue(pg);
            if (busy->cancelled()) {
                m_cancelled = true;
                // A print job is dropped; the preview's pages (pictures) just end.
                if (printer->paintEngine()->type() != QPaintEngine::Picture)
                    printer->abort();
                p.end();
                return false;
            }
        }
        // Each page after the first starts on a new sheet.
        if (pg > 0)
            printer->newPage();
        p.setPen(pen);
        double y = 0;
        if (titleH > 0) {
            p.setFont(titleFont);
            p.drawText(QRectF(0, y, W, titleH), Qt::AlignCenter, m_title);
            y += titleH;
        }
        // The lines go on the first page only, matching the room kept for them in the page split.
        if (pg == 0) {
            for (int i = 0; i < m_lines.size(); ++i) {
                QFont f = m_grid->font();
                f.setPointSizeF(m_lines[i].pointSize);
                p.setFont(f);
                p.drawText(QRectF(0, y, W, lineH[i]), Qt::AlignLeft | Qt::AlignVCenter, substitute(m_lines[i].text));
                y += lineH[i];
            }
        }
        // Column titles; a band title spans its neighbouring columns of the same band.
        p.setFont(boldFont);
        double x = 0;
        for (int k = 0; k < cols.size(); ++k) {
            const GridColumn &gc = m_grid->column(cols[k]);
            if (!bands || gc.band.isEmpty()) {
                drawCell(p, QRectF(x, y, colW[k], headerH), gc.title, Qt::AlignHCenter, pad);
                x += colW[k];
                continue;
            }
            // A run of adjacent columns with the same band shares one band cell in the top row,
            // with their own titles in the second row. k then skips past the run. Columns without
            // a band span both header rows.
            double bandW = 0;
            int last = k;
            while (last + 1 < cols.size() && m_grid->column(cols[last + 1]).band == gc.band)
                ++last;
            for (int j = k; j <= last; ++j) {
                drawCell(p, QRectF(x + bandW, y + rowH, colW[j], rowH), m_grid->column(cols[j]).title, Qt::AlignHCenter,
                         pad);
                bandW += colW[j];
            }
            drawCell(p, QRectF(x, y, bandW, rowH), gc.band, Qt::AlignHCenter, pad);
            x += bandW;
            k = last;
        }
        y += headerH;

        p.setFont(cellFont);
        for (int r = pages[pg].first; r < pages[pg].first + pages[pg].count; ++r) {
            x = 0;
            for (int k = 0; k < cols.size(); ++k) {
                drawCell(p, QRectF(x, y, colW[k], rowH), m_grid->cellText(r, cols[k]), m_grid->cellAlignment(cols[k]),
                         pad);
                x += colW[k];
            }
            y += rowH;
        }
        // The footer sits directly under the page's last row.
        if (pages[pg].footer) {
            p.setFont(boldFont);
            x = 0;
            for (int k = 0; k < cols.size(); ++k) {
                drawCell(p, QRectF(x, y, colW[k], rowH), m_grid->footerText(cols[k]), m_grid->footerAlignment(cols[k]),
                         pad);
                x += colW[k];
            }
        }
        p.setFont(pageFont);
        // The page number is pinned to the bottom of the paint rect, however few rows the page
        // holds.
        p.drawText(QRectF(0, H - pageNoH, W, pageNoH), Qt::AlignCenter,
                   QStringLiteral("第 %1 页，共 %2 页").arg(pg + 1).arg(pages.size()));
    }
    p.end();
    return true;
}

bool GridPrinter::printToPdf(const QString &fileName, QString *error)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
    preparePrinter(&printer);
    // A zero-size file also counts as a failure to write.
    if (!print(&printer) || !QFileInfo(fileName).size()) {
        if (m_cancelled)
            QFile::remove(fileName); // what was written so far
        if (error)
            *error = m_cancelled ? QStringLiteral("已取消") : QStringLiteral("无法写入文件 %1").arg(fileName);
        return false;
    }
    return true;
}

void GridPrinter::preview(QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    preparePrinter(&printer);
    // The preview calls back into print to make its pages. The second callback tells it whether
    // that print was cancelled.
    ShowPrintPreview(
        parent, &printer, [this](QPrinter *pr) { print(pr); }, [this] { return m_cancelled; });
}
