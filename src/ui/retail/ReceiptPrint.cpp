#include "ReceiptPrint.h"

#include "PrintPreview.h"

#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

// A roll printer's cell: 1.5 mm across for a Latin character, 3.75 mm from line to line;
// the print width is centred on the roll.
constexpr double kCellMm = 1.5;
constexpr double kLineMm = 3.75;
constexpr double kTopMm = 3;
constexpr double kFeedMm = 10; // blank paper below the last line, up to the cutter

// The printer of the settings: the one named, or the system's default; null when none.
QPrinterInfo printerOf(const ReceiptSettings &s)
{
    return s.printer.isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(s.printer);
}

} // namespace

namespace ReceiptPrint {

// The receipt laid out on a page of its own length and painted on `printer`.
static bool printWhole(QPrinter *printer, const Receipt &r, int paperMm)
{
    const QStringList lines = Receipts::Layout(r, paperMm);
    Prepare(printer, int(lines.size()), paperMm);
    return Paint(printer, lines, paperMm);
}

void Prepare(QPrinter *printer, int lineCount, int paperMm)
{
    const double height = kTopMm + lineCount * kLineMm + kFeedMm;
    printer->setFullPage(true);
    printer->setPageLayout(QPageLayout(QPageSize(QSizeF(paperMm, height), QPageSize::Millimeter,
                                                 QStringLiteral("小票 %1mm").arg(paperMm), QPageSize::ExactMatch),
                                       QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
}

bool Paint(QPrinter *printer, const QStringList &lines, int paperMm)
{
    QPainter p;
    if (!p.begin(printer))
        return false;
    const double dpmm = printer->resolution() / 25.4;
    const double cell = kCellMm * dpmm, lineH = kLineMm * dpmm;
    const double left = (paperMm - Receipts::Columns(paperMm) * kCellMm) / 2 * dpmm;
    QFont f(QStringLiteral("WenQuanYi Micro Hei Mono"));
    f.setPixelSize(qMax(1, qRound(2.9 * dpmm)));
    p.setFont(f);
    p.setPen(Qt::black);
    double y = kTopMm * dpmm;
    for (const QString &line : lines) {
        if (!line.isEmpty() && line.count(QLatin1Char('-')) == line.size()) {
            p.drawLine(QPointF(left, y + lineH / 2), QPointF(left + line.size() * cell, y + lineH / 2));
        } else {
            // Each character in its own cell, so the columns line up whatever the font's widths.
            double x = left;
            for (const QChar c : line) {
                const double w = Receipts::TextWidth(QString(c)) * cell;
                if (!c.isSpace())
                    p.drawText(QRectF(x, y, w, lineH), Qt::AlignCenter, QString(c));
                x += w;
            }
        }
        y += lineH;
    }
    return p.end();
}

void Preview(QWidget *parent, const Receipt &r, const ReceiptSettings &s)
{
    const QStringList lines = Receipts::Layout(r, s.paperMm);
    QPrinter printer(QPrinter::HighResolution);
    const QPrinterInfo info = printerOf(s);
    if (!info.isNull())
        printer.setPrinterName(info.printerName());
    Prepare(&printer, int(lines.size()), s.paperMm);
    // The print dialog behind the preview's print button sets its own paper (a whole Letter page
    // for a PDF): the roll's width and the receipt's length are laid out again for every painting.
    ShowPrintPreview(parent, &printer, [&](QPrinter *pr) {
        Prepare(pr, int(lines.size()), s.paperMm);
        Paint(pr, lines, s.paperMm);
    });
}

bool Print(const Receipt &r, const ReceiptSettings &s, QString *error)
{
    const QPrinterInfo info = printerOf(s);
    if (info.isNull()) {
        if (error)
            *error = s.printer.isEmpty() ? QStringLiteral("没有可用的打印机")
                                         : QStringLiteral("找不到打印机“%1”").arg(s.printer);
        return false;
    }
    QPrinter printer(info, QPrinter::HighResolution);
    if (printWhole(&printer, r, s.paperMm))
        return true;
    if (error)
        *error = QStringLiteral("打印机“%1”无法打印").arg(info.printerName());
    return false;
}

bool PrintToPdf(const Receipt &r, int paperMm, const QString &fileName, QString *error)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
    if (printWhole(&printer, r, paperMm) && QFileInfo(fileName).size() > 0)
        return true;
    if (error)
        *error = QStringLiteral("无法写入文件 %1").arg(fileName);
    return false;
}

} // namespace ReceiptPrint
