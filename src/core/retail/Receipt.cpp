/*
 * Builds what a retail receipt says and lays it out in fixed-width columns. Load, Preview and
 * Sample fill a Receipt from the stored tables, from the sale at checkout, or from fixed sample
 * values. Load and Preview pass their payment rows through HandedOver. Rows turns a Receipt into
 * ReceiptRow lines through Sheet, which measures text with the Measure it is given, so a printer's
 * own width count can replace TextWidth. Layout adds the centring spaces for plain text.
 * ReceiptSettings reads and writes the Receipt section of the ini file and leaves the printer link
 * to PrinterLink.
 */
#include "Receipt.h"

#include "DocTypes.h"
#include "IniFile.h"
#include "MyFun.h"
#include "RetailSale.h"
#include "ShopName.h"
#include "Sql.h"

namespace {

// Payment rows whose mm holds this text are change rows: HandedOver leaves them out, and when one
// is present it adds no change to the cash.
const QString kChangeMark = QStringLiteral("找零");

QString money(double v)
{
    return MyFun::FormatFixed(2, v);
}

// Quantities keep up to three decimals (weighed goods) and drop trailing zeros.
QString quantity(double v)
{
    // Trace with three decimals: 2.500 becomes "2.5", and 10.000 loses its zeros up to the dot
    // ("10.") before the dot goes, so it prints "10" and keeps the zero of 10.
    QString s = MyFun::FormatFixed(3, v);
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    return s;
}

QString spaces(int n)
{
    // A text already wider than the target gives a negative n; qMax turns that into no spaces
    // rather than a bad size.
    return QString(qMax(0, n), QLatin1Char(' '));
}

// Texts measured and fitted to the columns of one roll, as its printer counts them.
struct Sheet {
    // The roll's column count; `width` measures a text in those same columns.
    int W;
    Receipts::Measure width;

    // Padding only adds width: a text wider than w comes back unchanged and runs past the column.
    QString padLeft(const QString &s, int w) const { return spaces(w - width(s)) + s; }
    QString padRight(const QString &s, int w) const { return s + spaces(w - width(s)); }

    // Pieces of at most `w` columns; an empty text gives one empty piece.
    QStringList wrap(const QString &s, int w) const
    {
        QStringList out;
        QString cur;
        int cw = 0;
        for (qsizetype i = 0; i < s.size(); ++i) {
            // A character outside the basic plane stays whole.
            const qsizetype n = s.at(i).isHighSurrogate() && i + 1 < s.size() ? 2 : 1;
            const QString c = s.mid(i, n);
            i += n - 1;
            const int chw = width(c);
            // A break happens only when the piece already has something in it, so one character
            // wider than w still lands in a piece of its own. Example with w = 5: "商品名称" at two
            // columns each gives "商品" (4), then "名" would make 6, so the pieces are "商品" and "名称".
            if (cw + chw > w && !cur.isEmpty()) {
                out << cur;
                cur.clear();
                cw = 0;
            }
            cur += c;
            cw += chw;
        }
        // The last piece is always added, which is why an empty text still yields one empty piece.
        out << cur;
        return out;
    }

    // A label on the left and its value against the right edge; a value that does not fit
    // goes to a line of its own.
    QList<ReceiptRow> labelled(const QString &label, const QString &value,
                               ReceiptRow::Kind kind = ReceiptRow::Kind::Text) const
    {
        // Example on 32 columns: "合计金额：" measures 10 and "7.00" measures 4, so the gap is 18
        // spaces. A gap below 1 splits the row into the label, then the value against the right
        // edge.
        const int gap = W - width(label) - width(value);
        if (gap >= 1)
            return {{kind, label + spaces(gap) + value, false}};
        return {{kind, label, false}, {kind, padLeft(value, W), false}};
    }

    QList<ReceiptRow> centred(const QString &s, ReceiptRow::Kind kind = ReceiptRow::Kind::Text) const
    {
        QList<ReceiptRow> out;
        // The text stays unpadded: Layout or the printer does the centring, as ReceiptRow's
        // centred flag tells them.
        for (const QString &piece : wrap(s, W))
            out << ReceiptRow{kind, piece, true};
        return out;
    }

    QList<ReceiptRow> plain(const QStringList &texts) const
    {
        QList<ReceiptRow> out;
        for (const QString &t : texts)
            out << ReceiptRow{ReceiptRow::Kind::Text, t, false};
        return out;
    }
};

} // namespace

namespace Receipts {

int Columns(int paperMm)
{
    // Any width below 80, including an unknown value, gets the 58 mm count.
    return paperMm >= 80 ? 48 : 32;
}

int TextWidth(const QString &s)
{
    int w = 0;
    for (const QChar c : s) {
        const ushort u = c.unicode();
        // A character outside the basic plane is counted once, as two columns, at its high half,
        // so "A商" measures 3.
        if (c.isLowSurrogate())
            continue; // the pair was counted at its high half
        // CJK scripts, full-width forms and symbols take two columns on a receipt printer.
        const bool wide = (u >= 0x1100 && u <= 0x115F) || (u >= 0x2E80 && u <= 0xA4CF) ||
                          (u >= 0xAC00 && u <= 0xD7A3) || (u >= 0xF900 && u <= 0xFAFF) ||
                          (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFF60) ||
                          (u >= 0xFFE0 && u <= 0xFFE6) || c.isHighSurrogate();
        w += wide ? 2 : 1;
    }
    return w;
}

QList<ReceiptRow> Rows(const Receipt &r, int columns, Measure measure)
{
    const Sheet sh{columns, measure};
    const int W = columns;
    const ReceiptRow rule{ReceiptRow::Kind::Rule, QString(W, QLatin1Char('-')), false};
    const bool wide = W >= 48;
    // Number columns: quantity, price, amount; on 80 mm the name takes the rest of the line.
    const int qW = wide ? 8 : 10, pW = 10, aW = 12;
    const int nameW = W - qW - pW - aW;

    QList<ReceiptRow> out;
    const QString shop = r.shopName.trimmed();
    // Without a shop name, the receipt's own title becomes the bold title. With one, the shop is
    // the title and that text follows as a plain centred row.
    out << sh.centred(shop.isEmpty() ? QStringLiteral("零售小票") : shop, ReceiptRow::Kind::Title);
    if (!shop.isEmpty())
        out << sh.centred(QStringLiteral("零售小票"));
    if (r.reprint)
        out << sh.centred(QStringLiteral("（重打）"));
    out << sh.plain({QStringLiteral("单号：") + r.djno, QStringLiteral("时间：") + MyFun::DateTimeText(r.time),
                     QStringLiteral("收银员：") + r.operName});
    out << rule;
    const QString numberTitles = sh.padLeft(QStringLiteral("数量"), qW) + sh.padLeft(QStringLiteral("单价"), pW) +
                                 sh.padLeft(QStringLiteral("金额"), aW);
    if (wide)
        out << sh.plain({sh.padRight(QStringLiteral("商品名称"), nameW) + numberTitles});
    else
        out << sh.plain({QStringLiteral("商品名称"), numberTitles});
    out << rule;

    double totalQty = 0;
    for (const ReceiptLine &l : r.lines) {
        totalQty += l.sl;
        QString name = l.name;
        // An empty type counts as a sale; any other type is shown in brackets before the name.
        if (!l.opertype.isEmpty() && l.opertype != LineType::Sale)
            name = QLatin1Char('[') + l.opertype + QLatin1Char(']') + name;
        const QString numbers =
            sh.padLeft(quantity(l.sl), qW) + sh.padLeft(money(l.price), pW) + sh.padLeft(money(l.je), aW);
        if (wide) {
            // The name is wrapped one column short, so padding it to nameW always leaves a space
            // before the quantity. wrap always returns at least one piece, so first() is safe, and
            // later pieces follow on lines without numbers.
            const QStringList pieces = sh.wrap(name, nameW - 1);
            out << sh.plain({sh.padRight(pieces.first(), nameW) + numbers});
            out << sh.plain(pieces.mid(1));
        } else {
            out << sh.plain(sh.wrap(name, W)) << sh.plain({numbers});
        }
    }
    out << rule;
    // Quantities add up with their signs, so return lines lower the total.
    out << sh.labelled(QStringLiteral("数量合计："), quantity(totalQty));
    out << sh.labelled(QStringLiteral("合计金额："), money(r.total), ReceiptRow::Kind::Total);
    for (const ReceiptPayment &p : r.payments)
        out << sh.labelled(p.name + QStringLiteral("："), money(p.amount));
    out << sh.labelled(QStringLiteral("实收："), money(r.received));
    // Previewed before the payments cover the sale: what is still to be paid, not a negative change.
    if (r.change < -0.005)
        out << sh.labelled(QStringLiteral("待收："), money(-r.change));
    else
        out << sh.labelled(QStringLiteral("找零："), money(r.change));
    if (!r.memberCard.isEmpty()) {
        out << rule;
        out << sh.labelled(QStringLiteral("会员卡号："), r.memberCard);
        // This tests whether points are present, not their value, so a stored score of 0 still
        // prints.
        if (r.points)
            out << sh.labelled(QStringLiteral("本单积分："), QString::number(*r.points));
    }
    out << rule;
    out << sh.centred(QStringLiteral("谢谢惠顾，欢迎再次光临"));
    return out;
}

QStringList Layout(const Receipt &r, int paperMm)
{
    const int W = Columns(paperMm);
    QStringList out;
    for (const ReceiptRow &row : Rows(r, W, TextWidth))
        out << (row.centred ? spaces((W - TextWidth(row.text)) / 2) + row.text : row.text);
    return out;
}

// The first pass only looks for a change row, so the second pass can decide before it sees any
// cash row.
QList<ReceiptPayment> HandedOver(const QList<Payment> &rows, double change)
{
    bool changeRow = false;
    for (const Payment &p : rows)
        changeRow = changeRow || p.mm == kChangeMark;
    QList<ReceiptPayment> out;
    // The change is added at most once, to the first cash row. It is not added when a change row
    // already exists or the change is not positive. Example: a cash row of 7 with change 3 prints
    // 10. With no cash row, the change appears nowhere.
    bool changeAdded = changeRow || change <= 0.00001;
    for (const Payment &p : rows) {
        if (p.mm == kChangeMark)
            continue;
        double amount = p.skje;
        // Cash paid beyond the total is kept as the cash the shop keeps; the customer handed
        // over that plus the change.
        if (!changeAdded && p.skno.compare(Checkout::Cash, Qt::CaseInsensitive) == 0) {
            amount = MyFun::RoundMoney(2, amount + change);
            changeAdded = true;
        }
        out << ReceiptPayment{p.skname, amount};
    }
    return out;
}

// The shop name comes from the current settings, not from the stored sale. Goods deleted since the
// sale print their code, through the coalesce.
std::optional<Receipt> Load(qint64 pid)
{
    SqlQuery h(QStringLiteral("select djno, djdate, psn_dj, hjje, skje, zlje, membercode, score from djm"
                              " where pid=:pid and djtype=:t"));
    h.bind(QStringLiteral(":pid"), pid).bind(QStringLiteral(":t"), DocTypes::Retail).exec();
    if (!h.next())
        return std::nullopt;
    Receipt r;
    r.shopName = ShopName::Load();
    r.djno = h.toString(0);
    r.time = MyFun::TextToDateTime(h.toString(1));
    r.operName = h.toString(2);
    r.total = h.toDouble(3);
    r.received = h.toDouble(4);
    r.change = h.toDouble(5);
    r.memberCard = h.toString(6);
    // A null score leaves points empty; a zero score is kept and printed.
    if (!h.value(7).isNull())
        r.points = h.value(7).toLongLong();

    SqlQuery l(QStringLiteral("select coalesce(g.spname, d.spno), d.opertype, d.sl, d.price, d.je"
                              " from djd d left join goods g on d.spno=g.spno where d.pid=:pid order by d.xh"));
    l.bind(QStringLiteral(":pid"), pid).exec();
    while (l.next())
        r.lines << ReceiptLine{l.toString(0), l.toString(1), l.toDouble(2), l.toDouble(3), l.toDouble(4)};

    SqlQuery p(QStringLiteral("select skno, skname, skje, mm from djsk where pid=:pid order by xh"));
    p.bind(QStringLiteral(":pid"), pid).exec();
    QList<Payment> rows;
    while (p.next()) {
        Payment row;
        row.skno = p.toString(0);
        row.skname = p.toString(1);
        row.skje = p.toDouble(2);
        row.mm = p.toString(3);
        rows << row;
    }
    // The stored change decides what is added back to the cash, as it does at checkout.
    r.payments = HandedOver(rows, r.change);
    return r;
}

// The checkout's change can still be negative here, which Rows prints as the amount still to be
// paid. reprint stays false.
Receipt Preview(const RetailSale &sale, const Checkout &checkout, const Session &session)
{
    Receipt r;
    r.shopName = ShopName::Load();
    r.djno = sale.header().djno;
    r.time = sale.header().djdate;
    r.operName = session.operName;
    for (const SaleLine &l : sale.lines())
        r.lines << ReceiptLine{l.spname.isEmpty() ? l.spno : l.spname, l.opertype, l.sl, l.price, l.je};
    r.total = sale.header().hjje;
    r.received = checkout.received();
    r.change = checkout.change();
    r.payments = HandedOver(checkout.rows(), checkout.change());
    r.memberCard = sale.header().membercode;
    r.points = RetailSale::SalePoints(sale.member(), sale.header().hjje, checkout.pointsEligible(), sale.lines());
    return r;
}

// The figures agree with each other: 2 × 3.5 = 7, and 10 paid leaves 3 change. The payment is
// already the handed-over amount, so it does not go through HandedOver.
Receipt Sample()
{
    Receipt r;
    r.shopName = ShopName::Load();
    r.djno = QStringLiteral("样张");
    r.time = QDateTime::currentDateTime();
    r.operName = QStringLiteral("收银员");
    r.lines << ReceiptLine{QStringLiteral("商品名称"), LineType::Sale, 2, 3.5, 7}
            << ReceiptLine{QStringLiteral("赠品"), LineType::Gift, 1, 0, 0};
    r.total = 7;
    r.payments << ReceiptPayment{QStringLiteral("现金"), 10};
    r.received = 10;
    r.change = 3;
    return r;
}

} // namespace Receipts

ReceiptSettings ReceiptSettings::Load()
{
    const QString section = QStringLiteral("Receipt");
    ReceiptSettings s;
    // Any stored paper other than 80 reads as 58. PrintAfterSale is on only for exactly 1, and
    // OpenDrawer is off for any value but 1.
    s.paperMm = ReadIniInt(section, QStringLiteral("Paper"), 58) == 80 ? 80 : 58;
    s.printAfterSale = ReadIniInt(section, QStringLiteral("PrintAfterSale"), 0) == 1;
    s.printer = ReadIniString(section, QStringLiteral("Printer"), QString());
    s.link = PrinterLink::Load(section);
    s.openDrawer = ReadIniInt(section, QStringLiteral("OpenDrawer"), 1) == 1;
    return s;
}

void ReceiptSettings::Save() const
{
    const QString section = QStringLiteral("Receipt");
    // The same 58/80 rule applies on writing, so a saved value always loads back unchanged.
    WriteIniInt(section, QStringLiteral("Paper"), paperMm == 80 ? 80 : 58);
    WriteIniInt(section, QStringLiteral("PrintAfterSale"), printAfterSale ? 1 : 0);
    WriteIniString(section, QStringLiteral("Printer"), printer);
    link.Save(section);
    WriteIniInt(section, QStringLiteral("OpenDrawer"), openDrawer ? 1 : 0);
}
