#include "PrintPreview.h"

#include <QPrintPreviewDialog>
#include <QPrinter>

void ShowPrintPreview(QWidget *parent, QPrinter *printer, const std::function<void(QPrinter *)> &paint)
{
    QPrintPreviewDialog dlg(printer, parent);
    dlg.setWindowTitle(QStringLiteral("打印预览"));
    QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, &dlg, [&paint](QPrinter *p) { paint(p); });
    dlg.exec();
}
