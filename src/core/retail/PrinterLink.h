#pragma once
// The way to a receipt printer (or a customer display) that the till talks to directly: a
// device file (/dev/usb/lp0), a serial port at a set speed, a network printer (TCP 9100), or a
// CUPS queue taking the bytes raw. Sending never takes longer than the time it is given, and a
// printer that is off, unplugged, silent or out of paper comes back as a reason in Chinese.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

struct PrinterLink {
    enum class Kind { Desktop, Device, Serial, Network, Cups };
    Kind kind = Kind::Desktop; // Desktop: the desktop's printing, no bytes of our own
    QString device = QStringLiteral("/dev/usb/lp0");
    QString serialPort = QStringLiteral("/dev/ttyS0");
    int baud = 9600;
    QString host;
    int port = 9100;
    QString queue;
    // Network and serial printers answer the real-time status request: asked before each
    // receipt, so a printer out of paper or offline is told at once, not discovered later.
    bool askStatus = true;

    bool direct() const { return kind != Kind::Desktop; }
    // "tcp://10.0.0.5:9100", "/dev/usb/lp0", "/dev/ttyS0 9600", "cups:QUEUE" (for messages).
    QString display() const;

    // The speeds a serial port may be set to.
    static QList<int> Bauds();
    // "tcp://HOST:PORT" (port 9100 when left out); none with the reason for anything else.
    static std::optional<PrinterLink> ParseTcp(const QString &address, QString *why);

    // Stored in a section of jxct.ini.
    static PrinterLink Load(const QString &section);
    void Save(const QString &section) const;
};

namespace PrinterSend {

// The time one receipt may take, waiting for the printer included: the till says so within 3 s.
constexpr int kBudgetMs = 2500;

// Sends `bytes` to the printer within `budgetMs`; false with the reason ("打印机缺纸",
// "打印机无响应", "无法连接打印机 …"). One sending at a time per process: a second waits its
// turn within its own budget. Blocking: run it off the screens' thread (SendInBackground).
bool Send(const PrinterLink &link, const QByteArray &bytes, int budgetMs, QString *why);

// Send() on a thread of its own; `done` runs on `receiver`'s thread afterwards (not at all when
// the receiver is gone by then).
void SendInBackground(const PrinterLink &link, const QByteArray &bytes, QObject *receiver,
                      std::function<void(bool ok, const QString &why)> done);

// The status request that precedes a receipt when the link asks: DLE EOT 1 (printer) and
// DLE EOT 4 (paper roll), one byte answered to each.
QByteArray StatusRequest();
// The reason in the two status bytes, empty when the printer is ready.
QString StatusProblem(char printer, char paper);

} // namespace PrinterSend
