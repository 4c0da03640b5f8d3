#pragma once
// Receipts on roll paper: the laid-out lines of Receipts painted one character cell at a time
// (a Chinese character takes two), on a page as wide as the roll and as long as the receipt.
// Preview through the kit's print preview; printing on the printer chosen in the settings.

#include "Receipt.h"

class QPrinter;
class QWidget;

namespace ReceiptPrint {

// Paper of `paperMm` width and the length of `lineCount` lines, the cutter's feed below.
void Prepare(QPrinter *printer, int lineCount, int paperMm);
// False when the printer cannot be opened.
bool Paint(QPrinter *printer, const QStringList &lines, int paperMm);
// The preview on the printer of the settings (its print button prints there).
void Preview(QWidget *parent, const Receipt &r, const ReceiptSettings &s);
// Printed on the settings' printer (or the system's default one); false with the reason.
bool Print(const Receipt &r, const ReceiptSettings &s, QString *error);
bool PrintToPdf(const Receipt &r, int paperMm, const QString &fileName, QString *error);

} // namespace ReceiptPrint
