#include "PrintPreview.h"

#include <QAction>
#include <QKeySequence>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QToolBar>
#include <QToolButton>

namespace {

// The preview's print button is the last of its tool bar, where a narrow screen (1024×768) puts
// it behind the overflow arrow: it moves to the front, with its caption, and answers Ctrl+P.
void bringPrintForward(QPrintPreviewDialog &dlg)
{
    QToolBar *bar = dlg.findChild<QToolBar *>();
    if (!bar || bar->actions().isEmpty())
        return;
    QAction *print = bar->actions().constLast();
    bar->removeAction(print);
    QAction *first = bar->actions().isEmpty() ? nullptr : bar->actions().constFirst();
    bar->insertAction(first, print);
    if (first)
        bar->insertSeparator(first);
    print->setText(QStringLiteral("打印(Ctrl+P)"));
    print->setObjectName(QStringLiteral("actPrint"));
    print->setShortcut(QKeySequence::Print);
    print->setShortcutContext(Qt::WindowShortcut);
    if (auto *b = qobject_cast<QToolButton *>(bar->widgetForAction(print))) {
        b->setObjectName(QStringLiteral("btnPrint"));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
}

} // namespace

void ShowPrintPreview(QWidget *parent, QPrinter *printer, const std::function<void(QPrinter *)> &paint,
                      const std::function<bool()> &stopped)
{
    QPrintPreviewDialog dlg(printer, parent);
    dlg.setWindowTitle(QStringLiteral("打印预览"));
    bringPrintForward(dlg);
    QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, &dlg, [&](QPrinter *p) {
        paint(p);
        if (stopped && stopped())
            QMetaObject::invokeMethod(&dlg, &QDialog::reject, Qt::QueuedConnection);
    });
    dlg.exec();
}
