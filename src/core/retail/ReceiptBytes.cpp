/*
 * Turns a Receipt into ESC/POS bytes. ForPrinter passes every free text through EscPos::Printable.
 * Render lays that copy out with Receipts::Rows, measured by EscPos::Width so the wrapping matches
 * the printer's columns, and writes each row between style commands, then feeds and cuts.
 * DrawerOnly sends only the init and the pulse.
 */
#include "ReceiptBytes.h"

#include "EscPos.h"

namespace ReceiptBytes {

Receipt ForPrinter(const Receipt &in)
{
    Receipt r = in;
    r.shopName = EscPos::Printable(r.shopName);
    r.djno = EscPos::Printable(r.djno);
    r.operName = EscPos::Printable(r.operName);
    r.memberCard = EscPos::Printable(r.memberCard);
    for (ReceiptLine &l : r.lines) {
        l.name = EscPos::Printable(l.name);
        l.opertype = EscPos::Printable(l.opertype);
    }
    for (ReceiptPayment &p : r.payments)
        p.name = EscPos::Printable(p.name);
    return r;
}

QByteArray Render(const Receipt &r, int paperMm, bool drawer)
{
    EscPos p;
    p.init().chinese(true);
    if (drawer)
        p.drawerPulse();
    for (const ReceiptRow &row : Receipts::Rows(ForPrinter(r), Receipts::Columns(paperMm), EscPos::Width)) {
        const bool strong = row.kind == ReceiptRow::Kind::Title || row.kind == ReceiptRow::Kind::Total;
        // Alignment and emphasis are switched back after each row, so the next row always starts
        // left-aligned and plain.
        if (row.centred)
            p.align(EscPos::Align::Centre);
        if (strong)
            p.bold(true).doubleHeight(true);
        p.line(row.text);
        if (strong)
            p.doubleHeight(false).bold(false);
        if (row.centred)
            p.align(EscPos::Align::Left);
    }
    p.feed(2).cut();
    return p.bytes();
}

QByteArray DrawerOnly()
{
    EscPos p;
    p.init().drawerPulse();
    return p.bytes();
}

} // namespace ReceiptBytes
