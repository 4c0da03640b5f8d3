// Receipts on an ESC/POS printer, byte for byte: stored sales (Chinese and long names,
// returns, several payments, points) on 58 and 80 mm, read back from the bytes; the text in
// the printer's GB18030; the transports (a device file, a network printer on 127.0.0.1, a CUPS
// queue through lp) with printers that are silent, closed or out of paper; the drawer's pulse
// and log; the customer display's bytes.

#include "CashDrawer.h"
#include "CustomerDisplay.h"
#include "EscPos.h"
#include "FakePrinter.h"
#include "PrinterLink.h"
#include "ReceiptBytes.h"
#include "RetailShop.h"
#include "ShopName.h"

#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QStringDecoder>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The bytes read back: commands in <>, text decoded from GB18030, one printed line per line.
// Fails on any byte that is not one of the writer's commands or a whole character.
QString transcript(const QByteArray &b, int columns, QString *error)
{
    // line keeps the current printed line only for the error message; lineBytes counts its
    // columns, one per ASCII byte and two per two-byte character, as the printer counts them.
    QString out, line;
    int lineBytes = 0;
    auto cmd = [&](const QString &c) { out += QLatin1Char('<') + c + QLatin1Char('>'); };
    for (qsizetype i = 0; i < b.size();) {
        const uchar c = uchar(b.at(i));
        // arg(k) gives −1 past the end, so a command cut short matches no branch and ends in the
        // stray-byte error.
        auto arg = [&](int k) { return i + k < b.size() ? int(uchar(b.at(i + k))) : -1; };
        // Each branch knows one command by its leading bytes and its fixed length, writes its name
        // with any numeric arguments and skips exactly that many bytes: 2 for init and the cn
        // pair, 3 for bold, size, alignment and feed, 4 for the cut, 5 for the drawer.
        if (c == 0x1B && arg(1) == 0x40) {
            cmd(QStringLiteral("init"));
            i += 2;
        } else if (c == 0x1C && (arg(1) == 0x26 || arg(1) == 0x2E)) {
            cmd(arg(1) == 0x26 ? QStringLiteral("cn") : QStringLiteral("/cn"));
            i += 2;
        } else if (c == 0x1B && arg(1) == 0x45) {
            cmd(QStringLiteral("b%1").arg(arg(2)));
            i += 3;
        } else if (c == 0x1D && arg(1) == 0x21) {
            cmd(QStringLiteral("size%1").arg(arg(2)));
            i += 3;
        } else if (c == 0x1B && arg(1) == 0x61) {
            cmd(QStringLiteral("a%1").arg(arg(2)));
            i += 3;
        } else if (c == 0x1B && arg(1) == 0x64) {
            cmd(QStringLiteral("feed%1").arg(arg(2)));
            i += 3;
        } else if (c == 0x1D && arg(1) == 0x56 && arg(2) == 0x42) {
            // A cut is accepted only with 0x42 as its third byte, and its fourth byte becomes the
            // argument, which gives <cut0> in the expected receipts.
            cmd(QStringLiteral("cut%1").arg(arg(3)));
            i += 4;
        } else if (c == 0x1B && arg(1) == 0x70) {
            cmd(QStringLiteral("drawer%1,%2,%3").arg(arg(2)).arg(arg(3)).arg(arg(4)));
            i += 5;
        } else if (c == 0x0A) {
            // An over-long line is recorded as the error, but decoding goes on, so the whole
            // transcript still comes back with it.
            if (lineBytes > columns)
                *error = QStringLiteral("%1 columns: %2").arg(lineBytes).arg(line);
            out += QLatin1Char('\n');
            line.clear();
            lineBytes = 0;
            ++i;
        } else if (c >= 0x20 && c < 0x7F) {
            out += QLatin1Char(char(c));
            line += QLatin1Char(char(c));
            ++lineBytes;
            ++i;
        } else if (c >= 0x81 && c <= 0xFE && arg(1) >= 0x40 && arg(1) <= 0xFE && arg(1) != 0x7F) {
            const QString ch = QStringDecoder("GB18030").decode(b.mid(i, 2));
            out += ch;
            line += ch;
            lineBytes += 2;
            i += 2;
        } else {
            *error = QStringLiteral("stray byte %1 at %2").arg(c, 2, 16, QLatin1Char('0')).arg(i);
            return out;
        }
    }
    return out;
}

// The send callback fills this in; finished lets the QTRY loops see that the callback has run, and
// ok and why carry its result.
struct Outcome {
    bool finished = false, ok = false;
    QString why;
};

// Sent as the till sends: on a thread of its own, the answer back on this one.
void sendLikeTheTill(const PrinterLink &link, const QByteArray &bytes, Outcome *o, QObject *receiver)
{
    // The callback writes through o, so each Outcome must outlive the send; every test keeps its
    // Outcome on the stack and waits for finished before going on.
    PrinterSend::SendInBackground(link, bytes, receiver, [o](bool ok, const QString &why) {
        o->finished = true;
        o->ok = ok;
        o->why = why;
    });
}

} // namespace

class TestReceiptBytes : public QObject {
    Q_OBJECT
private slots:
    void text_data();
    void text();
    void receipts_data();
    void receipts();
    void networkPrinter();
    void printerProblems();
    void deviceFileAndCups();
    void serialPrinter();
    void drawer();
    void customerDisplay();
};

void TestReceiptBytes::text_data()
{
    // Each row pairs a string with the exact bytes that Encode must produce; text() also needs
    // Width to equal the byte count, so every byte is one printed column.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("Chinese") << QStringLiteral("可乐") << QByteArray::fromHex("bfc9c0d6");
    // The full-width yuan is a two-byte character, so "￥5" is three bytes and three columns.
    QTest::newRow("full-width yuan") << QStringLiteral("￥5") << QByteArray::fromHex("a3a435");
    // The half-width yen sign becomes the same full-width character as in the row above.
    QTest::newRow("yen sign printed as yuan") << QStringLiteral("¥5") << QByteArray::fromHex("a3a435");
    // An emoji has no two-byte form, so it becomes a single '?', one column wide.
    QTest::newRow("outside GBK: one column") << QStringLiteral("a😀b") << QByteArray("a?b");
    // A character that GB18030 can only write in four bytes is replaced as well, which keeps the
    // output within the two-byte characters that transcript reads.
    QTest::newRow("rare CJK (4 bytes in GB18030)") << QStringLiteral("𠀀x") << QByteArray("?x");
    QTest::newRow("Hangul (4 bytes in GB18030)") << QStringLiteral("한1") << QByteArray("?1");
    QTest::newRow("private use") << QStringLiteral("\uE000") << QByteArray("?");
    // ESC, tab and newline each become one space, so text can neither start a command nor break a
    // line; the "@" after ESC stays as plain text.
    QTest::newRow("control characters never reach the printer")
        << QStringLiteral("a\x1B@\tb\n") << QByteArray("a @ b ");
}

void TestReceiptBytes::text()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(EscPos::Encode(text), bytes);
    QCOMPARE(EscPos::Width(text), int(bytes.size()));
    // Encoding Printable's output gives the same bytes, so Printable already makes every
    // replacement that Encode would.
    QCOMPARE(EscPos::Encode(EscPos::Printable(text)), bytes);
}

void TestReceiptBytes::receipts_data()
{
    QTest::addColumn<QString>("sale");
    QTest::addColumn<int>("paper");
    QTest::addColumn<bool>("drawer");
    QTest::addColumn<QString>("expected");

    // The shop name is centred (<a1>), bold and enlarged; the body goes back to left (<a0>); only
    // the total is bold and enlarged again; the receipt ends with a feed of 2 and a cut.
    const QString memberSale58 = QStringLiteral(
        "<init><cn><a1><b1><size1>幸福超市\n<size0><b0><a0><a1>零售小票\n<a0>单号：000001\n"
        "时间：2026-12-13 09:30:00\n收银员：收银员\n--------------------------------\n商品名称\n"
        "      数量      单价        金额\n--------------------------------\n可乐\n"
        "         2      8.50       17.00\n[赠送]口香糖\n         1      0.00        0.00\n薯片\n"
        "         1     72.68       72.68\n--------------------------------\n数量合计：                     4\n"
        "<b1><size1>合计金额：                 89.68\n<size0><b0>银行卡：                   50.00\n"
        "现金：                     50.00\n实收：                    100.00\n找零：                     10.32\n"
        "--------------------------------\n会员卡号：                  M-ZK\n本单积分：                     9\n"
        "--------------------------------\n<a1>谢谢惠顾，欢迎再次光临\n<a0><feed2><cut0>");
    QTest::newRow("58 mm: member, gift, two payments, points") << "member" << 58 << false << memberSale58;
    QTest::newRow("80 mm: member, gift, two payments, points")
        << "member" << 80 << false
        << QStringLiteral("<init><cn><a1><b1><size1>幸福超市\n"
                          "<size0><b0><a0><a1>零售小票\n"
                          "<a0>单号：000001\n"
                          "时间：2026-12-13 09:30:00\n"
                          "收银员：收银员\n"
                          "------------------------------------------------\n"
                          "商品名称              数量      单价        金额\n"
                          "------------------------------------------------\n"
                          "可乐                     2      8.50       17.00\n"
                          "[赠送]口香糖             1      0.00        0.00\n"
                          "薯片                     1     72.68       72.68\n"
                          "------------------------------------------------\n"
                          "数量合计：                                     4\n"
                          "<b1><size1>合计金额：                                 89.68\n"
                          "<size0><b0>银行卡：                                   50.00\n"
                          "现金：                                     50.00\n"
                          "实收：                                    100.00\n"
                          "找零：                                     10.32\n"
                          "------------------------------------------------\n"
                          "会员卡号：                                  M-ZK\n"
                          "本单积分：                                     9\n"
                          "------------------------------------------------\n"
                          "<a1>谢谢惠顾，欢迎再次光临\n"
                          "<a0><feed2><cut0>");
    // With the drawer on, the pulse comes right after init and cn and before any text, so the
    // drawer opens as printing starts. The name's emoji and yen sign become "?￥" after the first
    // row fills all 32 columns; 1.5 − 1 = 0.5 items, 193.20 − 10.00 = 183.20, change 200 − 183.20
    // = 16.80.
    QTest::newRow("58 mm: return, long name, characters the printer lacks, drawer")
        << "return" << 58 << true
        << QStringLiteral("<init><cn><drawer0,25,250><a1><b1><size1>幸福超市\n"
                          "<size0><b0><a0><a1>零售小票\n"
                          "<a0>单号：000001\n"
                          "时间：2026-12-13 09:30:00\n"
                          "收银员：收银员\n"
                          "--------------------------------\n"
                          "商品名称\n"
                          "      数量      单价        金额\n"
                          "--------------------------------\n"
                          "特级初榨橄榄油礼盒装五百毫升两瓶\n"
                          "?￥装\n"
                          "       1.5    128.80      193.20\n"
                          "[退货]可乐\n"
                          "        -1     10.00      -10.00\n"
                          "--------------------------------\n"
                          "数量合计：                   0.5\n"
                          "<b1><size1>合计金额：                183.20\n"
                          "<size0><b0>现金：                    200.00\n"
                          "实收：                    200.00\n"
                          "找零：                     16.80\n"
                          "--------------------------------\n"
                          "<a1>谢谢惠顾，欢迎再次光临\n"
                          "<a0><feed2><cut0>");
    // On 80 mm the first 16 columns of the name share the numbers row, and the rest of the name
    // wraps onto rows of its own below it.
    QTest::newRow("80 mm: return, long name, characters the printer lacks")
        << "return" << 80 << false
        << QStringLiteral("<init><cn><a1><b1><size1>幸福超市\n"
                          "<size0><b0><a0><a1>零售小票\n"
                          "<a0>单号：000001\n"
                          "时间：2026-12-13 09:30:00\n"
                          "收银员：收银员\n"
                          "------------------------------------------------\n"
                          "商品名称              数量      单价        金额\n"
                          "------------------------------------------------\n"
                          "特级初榨橄榄油礼       1.5    128.80      193.20\n"
                          "盒装五百毫升两瓶?\n"
                          "￥装\n"
                          "[退货]可乐              -1     10.00      -10.00\n"
                          "------------------------------------------------\n"
                          "数量合计：                                   0.5\n"
                          "<b1><size1>合计金额：                                183.20\n"
                          "<size0><b0>现金：                                    200.00\n"
                          "实收：                                    200.00\n"
                          "找零：                                     16.80\n"
                          "------------------------------------------------\n"
                          "<a1>谢谢惠顾，欢迎再次光临\n"
                          "<a0><feed2><cut0>");
}

void TestReceiptBytes::receipts()
{
    QFETCH(QString, sale);
    QFETCH(int, paper);
    QFETCH(bool, drawer);
    QFETCH(QString, expected);
    RetailShop shop;
    ShopName::Save(QStringLiteral("幸福超市"));
    // L1's name ends with an emoji and a half-width yen sign, so the return rows show the
    // printer's replacements.
    TestDb::exec(QStringLiteral("insert into goods(spno, spname, lsprice) values"
                                " ('L1', '特级初榨橄榄油礼盒装五百毫升两瓶😀¥装', 128.8)"));
    RetailSale s = shop.newSale();
    // A placeholder, replaced in either branch once the sale's total is known.
    Checkout c(0);
    if (sale == QLatin1String("member")) {
        s = shop.memberSale();
        c = Checkout(s.header().hjje);
        QVERIFY(!c.PayByMethod(
            TFuncItemObject(QStringLiteral("BANK"), QStringLiteral("银行卡"), 0, 255, QString(), QStringLiteral("F")),
            50));
        QVERIFY(c.PayCash(50));
    } else {
        s.AddLine(QStringLiteral("L1"));
        // In line mode the quantity applies to the current line, L1, which makes 1.5.
        s.ApplyQuantity(RetailSale::Mode::Line, 1.5);
        s.AddLine(QStringLiteral("G1"));
        // The expected rows show the later line, 可乐, as the return at −1.
        s.MarkReturn();
        c = Checkout(s.header().hjje);
        QVERIFY(c.PayCash(200));
    }
    QVERIFY(s.SaveDocument(shop.session, c).ok());
    // The stored date is overwritten with a fixed time so that the transcripts can state it.
    TestDb::exec(QStringLiteral("update djm set djdate=:d"), {{QStringLiteral(":d"), "2026-12-13 09:30:00"}});
    const std::optional<Receipt> r = Receipts::Load(s.saved().pid);
    QVERIFY(r);

    const QByteArray bytes = ReceiptBytes::Render(*r, paper, drawer);
    QString error;
    // The widths 32 and 48 for 58 and 80 mm make transcript report any row wider than the roll.
    const QString text = transcript(bytes, paper == 58 ? 32 : 48, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Each '\n' in the transcript is one printed row, and Layout of ForPrinter's copy must give
    // the same number of rows, so the bytes and the desktop text share one layout.
    QCOMPARE(text, expected);
    // The same rows as the desktop's receipt, apart from the characters the printer lacks.
    QCOMPARE(Receipts::Layout(ReceiptBytes::ForPrinter(*r), paper).size(), text.count(QLatin1Char('\n')));
}

void TestReceiptBytes::networkPrinter()
{
    RetailShop shop;
    RetailSale s = shop.memberSale();
    Checkout c(s.header().hjje);
    QVERIFY(c.PayCash(100));
    QVERIFY(s.SaveDocument(shop.session, c).ok());
    const QByteArray bytes = ReceiptBytes::Render(*Receipts::Load(s.saved().pid), 80, true);

    // By default the fake printer answers the status request, so the send goes on to the receipt.
    FakePrinter printer;
    Outcome o;
    sendLikeTheTill(printer.link(), bytes, &o, this);
    QTRY_VERIFY_WITH_TIMEOUT(o.finished, 3000);
    QVERIFY2(o.ok, qPrintable(o.why));
    // The status request, then exactly the receipt.
    QTRY_COMPARE(printer.received, PrinterSend::StatusRequest() + bytes);

    // Without the status request (a printer that does not answer it): only the receipt.
    FakePrinter quiet(QByteArray{});
    // The fake printer is built with an empty answer; with askStatus off no request is sent and no
    // answer is awaited.
    PrinterLink l = quiet.link();
    l.askStatus = false;
    Outcome o2;
    sendLikeTheTill(l, bytes, &o2, this);
    QTRY_VERIFY_WITH_TIMEOUT(o2.finished, 3000);
    QVERIFY(o2.ok);
    QTRY_COMPARE(quiet.received, bytes);
}

void TestReceiptBytes::printerProblems()
{
    TestDb db;
    // Sample needs no sale, only the database that TestDb sets up.
    const QByteArray bytes = ReceiptBytes::Render(Receipts::Sample(), 58);
    struct Case {
        const char *name;
        QByteArray status;
        bool silent;
        QString why;
    };
    // Each case sets how the fake printer answers the status request, either not at all or with a
    // two-byte status; why is the text that the failure message must contain.
    const QList<Case> cases{
        {"accepts and never answers", QByteArray(), true, QStringLiteral("无响应")},
        {"out of paper", QByteArray("\x12\x72", 2), false, QStringLiteral("打印机缺纸")},
        {"cover open", QByteArray("\x1A\x12", 2), false, QStringLiteral("打印机脱机")},
    };
    // For each case the send must finish within 3 seconds and fail with the expected reason.
    for (const Case &k : cases) {
        FakePrinter printer(k.status);
        printer.silent = k.silent;
        Outcome o;
        sendLikeTheTill(printer.link(), bytes, &o, this);
        // The till says so within 3 seconds.
        QTRY_VERIFY2_WITH_TIMEOUT(o.finished, k.name, 3000);
        // A 20-byte slice of the receipt, taken from its third byte, stands for its content;
        // finding it in what the printer received would mean printing had begun.
        QVERIFY2(!o.ok && o.why.contains(k.why), qPrintable(QString::fromLatin1(k.name) + QLatin1Char(' ') + o.why));
        // Nothing of the receipt was sent to a printer that cannot print it.
        QVERIFY(!printer.received.contains(bytes.mid(2, 20)));
    }

    // A closed port.
    quint16 port = 0;
    {
        // The server is destroyed at the closing brace, so the port it was given is free and
        // nothing listens there.
        QTcpServer s;
        QVERIFY(s.listen(QHostAddress::LocalHost));
        port = s.serverPort();
    }
    PrinterLink closed;
    closed.kind = PrinterLink::Kind::Network;
    closed.host = QStringLiteral("127.0.0.1");
    closed.port = port;
    Outcome o;
    sendLikeTheTill(closed, bytes, &o, this);
    QTRY_VERIFY_WITH_TIMEOUT(o.finished, 3000);
    // The refused connection is reported within 3 seconds, with the host and port in the message.
    QVERIFY2(!o.ok && o.why.startsWith(QStringLiteral("无法连接打印机 127.0.0.1:")), qPrintable(o.why));

    // Addresses for jxc-admin's --to.
    QString why;
    // With no port in the address, ParseTcp gives 9100; with a port, that port is kept.
    QCOMPARE(PrinterLink::ParseTcp(QStringLiteral("tcp://10.0.0.5"), &why)->port, 9100);
    QCOMPARE(PrinterLink::ParseTcp(QStringLiteral("tcp://10.0.0.5:9101"), &why)->port, 9101);
    // A scheme other than tcp and an address with no host are both rejected with an empty result.
    QVERIFY(!PrinterLink::ParseTcp(QStringLiteral("http://10.0.0.5:9100"), &why));
    QVERIFY(!PrinterLink::ParseTcp(QStringLiteral("tcp://:9100"), &why));
}

void TestReceiptBytes::deviceFileAndCups()
{
    TestDb db;
    QTemporaryDir dir;
    const QByteArray bytes = ReceiptBytes::Render(Receipts::Sample(), 58);
    // A device file (here a plain file, as a capture): the bytes exactly.
    PrinterLink dev;
    dev.kind = PrinterLink::Kind::Device;
    dev.device = dir.filePath(QStringLiteral("lp0"));
    // The file is created empty first, so Send writes into an existing file, which must then hold
    // exactly the receipt's bytes.
    QFile(dev.device).open(QIODevice::WriteOnly);
    QString why;
    QVERIFY2(PrinterSend::Send(dev, bytes, PrinterSend::kBudgetMs, &why), qPrintable(why));
    QFile f(dev.device);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), bytes);
    // Unplugged: the device is gone; a printer whose reader is gone (a pipe without one).
    dev.device = dir.filePath(QStringLiteral("lp9"));
    // lp9 is never created, so the send fails with the not-connected message.
    QVERIFY(!PrinterSend::Send(dev, bytes, PrinterSend::kBudgetMs, &why));
    QVERIFY2(why.startsWith(QStringLiteral("打印机未连接或未开机")), qPrintable(why));
    dev.device = dir.filePath(QStringLiteral("fifo"));
    // A named pipe that nobody reads stands in for a printer whose reader is gone, and the same
    // message is expected.
    QCOMPARE(::mkfifo(QFile::encodeName(dev.device).constData(), 0600), 0);
    QVERIFY(!PrinterSend::Send(dev, bytes, PrinterSend::kBudgetMs, &why));
    QVERIFY2(why.startsWith(QStringLiteral("打印机未连接或未开机")), qPrintable(why));
    // Not a serial port.
    PrinterLink serial;
    serial.kind = PrinterLink::Kind::Serial;
    serial.serialPort = dir.filePath(QStringLiteral("lp0"));
    // The plain file lp0, given as a serial port, is refused.
    QVERIFY(!PrinterSend::Send(serial, bytes, PrinterSend::kBudgetMs, &why));
    QVERIFY2(why.contains(QStringLiteral("不是串口")), qPrintable(why));

    // A CUPS queue: lp with its arguments (a queue name no shell ever reads) and the bytes raw.
    const QString lp = dir.filePath(QStringLiteral("lp"));
    QFile script(lp);
    QVERIFY(script.open(QIODevice::WriteOnly));
    // The fake lp writes each argument on its own line to lp.args and its standard input to
    // lp.data, then fails with lp's own error text when its second argument, the queue after -d,
    // is "broken".
    script.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args\"\ncat > \"$0.data\"\n"
                 "[ \"$2\" = broken ] && { echo 'lp: The printer or class does not exist.' >&2; exit 1; }\nexit 0\n");
    script.close();
    QFile::setPermissions(lp, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray oldPath = qgetenv("PATH");
    // The temporary directory goes first on PATH, so the send finds this lp before any other.
    qputenv("PATH", QFile::encodeName(dir.path()) + ':' + oldPath);
    PrinterLink cups;
    cups.kind = PrinterLink::Kind::Cups;
    // The queue holds a space, a semicolon and $HOME; it must arrive as one argument, unchanged,
    // which happens only when no shell splits or expands it.
    cups.queue = QStringLiteral("收银台 1; rm -rf $HOME");
    const bool sent = PrinterSend::Send(cups, bytes, PrinterSend::kBudgetMs, &why);
    auto fileText = [&](const char *suffix) {
        QFile f(lp + QLatin1String(suffix));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // Both files are read before the second send overwrites them.
    const QByteArray sentArgs = fileText(".args"), sentData = fileText(".data");
    cups.queue = QStringLiteral("broken");
    QString brokenWhy;
    const bool brokenSent = PrinterSend::Send(cups, bytes, PrinterSend::kBudgetMs, &brokenWhy);
    // PATH is put back before any check, because a failing QVERIFY returns from the function and
    // would leave the altered PATH for the tests that follow.
    qputenv("PATH", oldPath);
    QVERIFY2(sent, qPrintable(why));
    // The arguments must be -d and the queue, -o raw so that CUPS passes the bytes through
    // unchanged, and -t receipt as the job's title.
    QCOMPARE(QString::fromUtf8(sentArgs), QStringLiteral("-d\n收银台 1; rm -rf $HOME\n-o\nraw\n-t\nreceipt\n"));
    QCOMPARE(sentData, bytes);
    QVERIFY(!brokenSent);
    // On a failing lp the message names the queue and carries lp's stderr text.
    QCOMPARE(brokenWhy, QStringLiteral("CUPS 队列 broken：lp: The printer or class does not exist."));
}

void TestReceiptBytes::serialPrinter()
{
    TestDb db;
    const QByteArray bytes = ReceiptBytes::Render(Receipts::Sample(), 58);
    // A serial printer at the far end of a pseudo-terminal: answers the status request.
    int master = -1, slave = -1;
    char name[256] = {};
    // openpty gives a pseudo-terminal pair: the sender opens the slave by name as its serial port,
    // and the test plays the printer on the master.
    QCOMPARE(::openpty(&master, &slave, name, nullptr, nullptr), 0);
    ::fcntl(master, F_SETFL, O_NONBLOCK);
    QByteArray received;
    QByteArray answer("\x12\x12", 2);
    QSocketNotifier n(master, QSocketNotifier::Read);
    // Each time the master becomes readable, everything waiting is read; once the received bytes
    // start with the status request, the two-byte answer is written back.
    connect(&n, &QSocketNotifier::activated, this, [&] {
        char buf[4096];
        // The master was set non-blocking, so this loop ends when nothing more is waiting instead
        // of stalling the event loop.
        for (ssize_t got; (got = ::read(master, buf, sizeof buf)) > 0;)
            received.append(buf, got);
        if (received.startsWith(PrinterSend::StatusRequest()) && !answer.isEmpty()) {
            QCOMPARE(::write(master, answer.constData(), size_t(answer.size())), ssize_t(answer.size()));
            // Clearing the answer makes it a single reply, so the second send below meets a
            // printer that stays silent.
            answer.clear();
        }
    });
    PrinterLink link;
    link.kind = PrinterLink::Kind::Serial;
    link.serialPort = QString::fromLocal8Bit(name);
    link.baud = 19200;
    Outcome o;
    sendLikeTheTill(link, bytes, &o, this);
    QTRY_VERIFY_WITH_TIMEOUT(o.finished, 3000);
    QVERIFY2(o.ok, qPrintable(o.why));
    QTRY_COMPARE(received, PrinterSend::StatusRequest() + bytes);

    // Switched off: no answer to the status request, told within 3 seconds.
    received.clear();
    // The notifier still reads, but with the answer cleared no reply comes.
    Outcome off;
    sendLikeTheTill(link, bytes, &off, this);
    QTRY_VERIFY_WITH_TIMEOUT(off.finished, 3000);
    QVERIFY2(!off.ok && off.why.contains(QStringLiteral("无响应")), qPrintable(off.why));
    // None of the receipt's first 20 bytes arrive, so nothing is printed while the status goes
    // unanswered.
    QVERIFY(!received.contains(bytes.left(20)));
    ::close(slave);
    ::close(master);
}

void TestReceiptBytes::drawer()
{
    RetailShop shop;
    // Within the drawers' limits: pin 2, on 25×2 ms, off 250×2 ms (on at most a fifth).
    const QByteArray pulse = QByteArray::fromHex("1b700019fa");
    // DrawerOnly is init followed by the pulse, with no text.
    QCOMPARE(ReceiptBytes::DrawerOnly(), QByteArray::fromHex("1b40") + pulse);
    const QByteArray withReceipt = ReceiptBytes::Render(Receipts::Sample(), 58, true);
    // In a receipt the pulse follows init and cn and appears exactly once.
    QVERIFY(withReceipt.startsWith(QByteArray::fromHex("1b401c26") + pulse));
    QCOMPARE(withReceipt.count(pulse), 1);
    QVERIFY(!ReceiptBytes::Render(Receipts::Sample(), 58, false).contains(pulse));

    struct Paid {
        const char *name;
        std::function<void(Checkout &)> pay;
        bool cash;
    };
    const TFuncItemObject bank(QStringLiteral("BANK"), QStringLiteral("银行卡"), 0, 255, QString(),
                               QStringLiteral("F"));
    // The sale is G1 alone; paying 10 by card settles it exactly, while paying 50 by card leaves
    // change that goes out in cash, so SaleTakesCash holds only for the first and third cases.
    const QList<Paid> cases{
        {"cash", [](Checkout &c) { c.PayCash(20); }, true},
        {"card, exact", [&](Checkout &c) { c.PayByMethod(bank, 10); }, false},
        {"card with change in cash", [&](Checkout &c) { c.PayByMethod(bank, 50); }, true},
    };
    QList<qint64> pids;
    for (const Paid &p : cases) {
        RetailSale s = shop.newSale();
        s.AddLine(QStringLiteral("G1"));
        Checkout c(s.header().hjje);
        p.pay(c);
        QVERIFY2(s.SaveDocument(shop.session, c).ok(), p.name);
        QVERIFY2(CashDrawer::SaleTakesCash(s.saved().pid) == p.cash, p.name);
        pids << s.saved().pid;
    }
    // After each sale: the pulse first only when cash moved, each opening logged with its sale;
    // without a receipt after each sale, the pulse alone.
    ReceiptSettings set;
    // With a network link CashDrawer produces printer bytes; the Desktop case below produces none.
    set.link.kind = PrinterLink::Kind::Network;
    set.printAfterSale = true;
    // Printing after a cash sale: the receipt's bytes start with init, cn and then the pulse.
    QVERIFY(CashDrawer::AfterSale(pids[0], set, shop.session).startsWith(QByteArray::fromHex("1b401c26") + pulse));
    const QByteArray card = CashDrawer::AfterSale(pids[1], set, shop.session);
    QVERIFY(card.startsWith(QByteArray::fromHex("1b401c26")) && !card.contains(pulse));
    set.printAfterSale = false;
    // Without printing, a sale that moved cash gives the bare pulse, and a card-only sale gives
    // nothing.
    QCOMPARE(CashDrawer::AfterSale(pids[2], set, shop.session), ReceiptBytes::DrawerOnly());
    QCOMPARE(CashDrawer::AfterSale(pids[1], set, shop.session), QByteArray());
    // With openDrawer off and printing already off, no bytes are produced at all.
    set.openDrawer = false;
    QCOMPARE(CashDrawer::AfterSale(pids[0], set, shop.session), QByteArray());
    set.link.kind = PrinterLink::Kind::Desktop; // the desktop's printing: no bytes of ours
    set.printAfterSale = set.openDrawer = true;
    QCOMPARE(CashDrawer::AfterSale(pids[0], set, shop.session), QByteArray());
    // ByKey logs an opening made by key, with no sale attached.
    CashDrawer::Log(shop.session, CashDrawer::ByKey);
    // Only the calls that produced a pulse are logged: pids[0] (000001) when printed, pids[2]
    // (000003) as the bare pulse, then the key; the card sale 000002 never opened the drawer.
    QCOMPARE(TestDb::rows(QStringLiteral("select operno, opername, reason, coalesce(djno,'-') from drawerlog"
                                         " order by pid")),
             QStringLiteral("002:收银员:销售:000001,002:收银员:销售:000003,002:收银员:开钱箱:-"));
    // Every logged opening has its time stored.
    QCOMPARE(TestDb::value(QStringLiteral("select count(*) from drawerlog where opendate is null")).toInt(), 0);
}

void TestReceiptBytes::customerDisplay()
{
    DisplaySettings d;
    // The expected bytes are those built from the default settings; each amount is written with
    // two decimals and ends with a carriage return.
    QCOMPARE(CustomerDisplay::Show(d, CustomerDisplay::Light::Price, 15.75), QByteArray("\x1B\x73\x01\x1B\x51\x41"
                                                                                        "15.75\x0D"));
    QCOMPARE(CustomerDisplay::Show(d, CustomerDisplay::Light::Change, 0), QByteArray("\x1B\x73\x04\x1B\x51\x41"
                                                                                     "0.00\x0D"));
    QCOMPARE(CustomerDisplay::Clear(d), QByteArray("\x1B\x40"));
    // A negative amount is shown by its size, with two decimals.
    QCOMPARE(CustomerDisplay::Digits(-7), QStringLiteral("7.00")); // a refund's size
    QCOMPARE(CustomerDisplay::Digits(123456.5), QStringLiteral("123456.50"));
    // 1234567.50 needs more than eight digits, so the decimals are dropped and the value is
    // rounded to 1234568.
    QCOMPARE(CustomerDisplay::Digits(1234567.5), QStringLiteral("1234568")); // eight digits at most
    // A value too large for eight digits is shown as eight nines.
    QCOMPARE(CustomerDisplay::Digits(1e9), QStringLiteral("99999999"));
    // Another model's commands, kept in the settings.
    TestDb db;
    d.enabled = true;
    // Only the light command is changed; the number command keeps its default through Save and
    // Load.
    d.light = QByteArray("\x1B\x6C", 2);
    d.Save();
    const DisplaySettings back = DisplaySettings::Load();
    QVERIFY(back.enabled);
    QCOMPARE(back.light, QByteArray("\x1B\x6C"));
    QCOMPARE(back.number, QByteArray("\x1B\x51\x41"));
}

QTEST_GUILESS_MAIN(TestReceiptBytes)
#include "tst_ReceiptBytes.moc"
