#pragma once
// The customer's receipt for an ESC/POS printer: the same rows as on paper from the desktop's
// printing (Receipts::Rows), measured in the printer's own columns, with the shop's name bold
// and double height, centred rows centred by the printer, the total bold, then the cut.

#include "Receipt.h"

#include <QByteArray>

namespace ReceiptBytes {

// The receipt's texts as the printer prints them (EscPos::Printable).
Receipt ForPrinter(const Receipt &r);
// The whole receipt; with `drawer` the drawer's pulse goes first, so it opens while printing.
QByteArray Render(const Receipt &r, int paperMm, bool drawer = false);
// Only the drawer's pulse (the drawer key, a sale without a receipt).
QByteArray DrawerOnly();

} // namespace ReceiptBytes
