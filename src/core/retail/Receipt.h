#pragma once
// The customer's receipt of a retail sale: what it says (from a stored sale, or from the sale
// still at checkout for the preview), laid out as lines of text for 58 mm or 80 mm roll paper,
// and the till's receipt settings in jxct.ini. Painting it on a printer is the screens' part.

#include "Checkout.h"
#include "PrinterLink.h"
#include "Session.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class RetailSale;

struct ReceiptLine {
    QString name;     // goods name (the code when the goods no longer exists)
    QString opertype; // "销售", "赠送" or "退货"
    double sl = 0, price = 0, je = 0;
};

struct ReceiptPayment {
    QString name;
    double amount = 0; // as handed over (cash before the change is given back)
};

struct Receipt {
    QString shopName;
    QString djno;
    QDateTime time;
    QString operName;
    QList<ReceiptLine> lines;
    double total = 0;
    QList<ReceiptPayment> payments;
    double received = 0, change = 0;
    QString memberCard;
    std::optional<qint64> points; // earned by this sale; none when the sale earns none
    bool reprint = false;         // printed again from the past documents
};

// One line of a laid-out receipt: its text without the spaces that would centre it, and how
// it stands out on a receipt printer.
struct ReceiptRow {
    enum class Kind { Title, Text, Rule, Total };
    Kind kind = Kind::Text;
    QString text;
    bool centred = false;
};

namespace Receipts {

// A stored retail sale's receipt; none when `pid` is not a retail sale. Raises DbError.
std::optional<Receipt> Load(qint64 pid);
// The receipt of the sale at checkout with the payments taken so far (the number is the preview).
Receipt Preview(const RetailSale &sale, const Checkout &checkout, const Session &session);
// A sample receipt with the shop's name: how the chosen paper looks before the first sale.
Receipt Sample();
// The payments as the customer handed them over: the change rows left out, the change added
// back to the cash that paid it. `rows` as checkout keeps them or the save stored them.
QList<ReceiptPayment> HandedOver(const QList<Payment> &rows, double change);

// Characters across the paper: 32 on 58 mm, 48 on 80 mm (a Chinese character takes two).
int Columns(int paperMm);
// Width of a text in receipt columns: two for Chinese and other full-width characters.
int TextWidth(const QString &s);
// The receipt as lines of at most Columns(paperMm) columns; "-" lines are rules.
QStringList Layout(const Receipt &r, int paperMm);
// The same receipt as rows of at most `columns` columns, each text's width as `measure` counts
// it (a receipt printer counts its own bytes).
using Measure = int (*)(const QString &);
QList<ReceiptRow> Rows(const Receipt &r, int columns, Measure measure = TextWidth);

} // namespace Receipts

// The till's receipt settings (section Receipt of jxct.ini).
struct ReceiptSettings {
    int paperMm = 58;            // 58 or 80
    bool printAfterSale = false; // off: a till without a printer works
    QString printer;             // the desktop's printer; empty: the system's default printer
    PrinterLink link;            // a receipt printer spoken to directly; Desktop: the printer above
    bool openDrawer = true;      // the drawer behind the receipt printer opens on sales paid in cash

    bool direct() const { return link.direct(); }

    static ReceiptSettings Load();
    void Save() const;
};
