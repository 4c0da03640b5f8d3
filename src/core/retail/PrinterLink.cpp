/*
 * Sends ready-made printer bytes over one of five link kinds within a time budget, and keeps each
 * link's settings in an ini section. Send takes a process-wide lock, picks the sender for the
 * link's kind and turns every failure into a reason in the shop's words. The device and serial
 * senders share writeAll and readSome, which wait with poll against one QDeadlineTimer.
 * SendInBackground runs Send on its own thread and reports the result back through the receiver.
 */
#include "PrinterLink.h"

#include "IniFile.h"
#include "SerialPort.h"

#include <QDeadlineTimer>
#include <QMutex>
#include <QProcess>
#include <QTcpSocket>
#include <QThread>
#include <QUrl>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <unistd.h>

namespace {

// Load and Save use an index into this list as the Kind value in both directions, so its order
// must match the enum's order. The names are the values of the ini key Link.
const char *const kKindNames[] = {"desktop", "device", "serial", "tcp", "cups"};

QString systemError(int e)
{
    return QString::fromLocal8Bit(std::strerror(e));
}

// Why a device file could not be used, in the shop's words.
QString deviceProblem(const QString &path, int e)
{
    // ENOSPC and EIO are the errors a printer's device file reports for paper out and for offline.
    // Any other error shows the path together with the system's own text.
    switch (e) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return QStringLiteral("打印机未连接或未开机：%1").arg(path);
    case EACCES:
    case EPERM:
        return QStringLiteral("没有使用 %1 的权限（操作系统用户需加入 lp 或 dialout 组）").arg(path);
    case EBUSY:
        return QStringLiteral("打印机 %1 正被其他程序占用").arg(path);
    case ENOSPC:
        return QStringLiteral("打印机缺纸");
    case EIO:
        return QStringLiteral("打印机脱机或出错（纸仓盖打开、缺纸或故障）");
    default:
        return QStringLiteral("%1：%2").arg(path, systemError(e));
    }
}

int remaining(const QDeadlineTimer &d)
{
    // Never negative, so it can be passed straight to poll and to Qt's wait calls. A result of 0
    // means the time is up.
    return int(qMax<qint64>(0, d.remainingTime()));
}

// Writes everything to a file descriptor before the deadline.
bool writeAll(int fd, const QByteArray &bytes, const QDeadlineTimer &deadline, const QString &path, QString *why)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0) {
            // A partial write only moves the offset forward. The loop continues until every byte
            // is out.
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            *why = deviceProblem(path, errno);
            return false;
        }
        // The descriptor is non-blocking. When it is full, wait until it can be written again or
        // the deadline passes, whichever comes first.
        pollfd p{fd, POLLOUT, 0};
        const int left = remaining(deadline);
        if (left == 0 || ::poll(&p, 1, left) == 0) {
            *why = QStringLiteral("打印机无响应（数据未能送出）");
            return false;
        }
    }
    return true;
}

// Reads exactly `n` bytes before the deadline.
bool readSome(int fd, qsizetype n, QByteArray *out, const QDeadlineTimer &deadline)
{
    while (out->size() < n) {
        pollfd p{fd, POLLIN, 0};
        const int left = remaining(deadline);
        if (left == 0 || ::poll(&p, 1, left) <= 0)
            return false;
        char buf[16];
        // Reads no more than is still missing, at most 16 bytes at a time, so bytes that arrive
        // beyond n stay unread.
        const ssize_t got = ::read(fd, buf, size_t(qMin<qsizetype>(sizeof buf, n - out->size())));
        if (got > 0)
            out->append(buf, got);
        else if (got == 0 || (errno != EINTR && errno != EAGAIN))
            return false;
    }
    return true;
}

bool askStatusFd(int fd, const QDeadlineTimer &deadline, const QString &path, QString *why)
{
    // The answer is two bytes, the printer status first and the paper status second, in the order
    // StatusProblem takes them. A reason left empty means the printer is ready.
    if (!writeAll(fd, PrinterSend::StatusRequest(), deadline, path, why))
        return false;
    QByteArray answer;
    if (!readSome(fd, 2, &answer, deadline)) {
        *why = QStringLiteral("打印机无响应（未开机或连线断开）");
        return false;
    }
    *why = PrinterSend::StatusProblem(answer.at(0), answer.at(1));
    return why->isEmpty();
}

bool sendDevice(const PrinterLink &link, const QByteArray &bytes, const QDeadlineTimer &deadline, QString *why)
{
    const QByteArray path = link.device.toLocal8Bit();
    // O_NONBLOCK stops an unready device from hanging open or write. The waiting is left to
    // writeAll's poll, bounded by the deadline.
    const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *why = deviceProblem(link.device, errno);
        return false;
    }
    const bool ok = writeAll(fd, bytes, deadline, link.device, why);
    ::close(fd);
    return ok;
}

bool sendSerial(const PrinterLink &link, const QByteArray &bytes, const QDeadlineTimer &deadline, QString *why)
{
    SerialPort port;
    if (!port.open(link.serialPort, link.baud, why))
        return false;
    if (link.askStatus && !askStatusFd(port.fd(), deadline, link.serialPort, why))
        return false;
    if (!writeAll(port.fd(), bytes, deadline, link.serialPort, why))
        return false;
    // A drain that does not finish before the deadline is reported as data not sent.
    if (!port.drain(deadline)) {
        *why = QStringLiteral("打印机无响应（数据未能送出）");
        return false;
    }
    return true;
}

bool sendNetwork(const PrinterLink &link, const QByteArray &bytes, const QDeadlineTimer &deadline, QString *why)
{
    const QString where = QStringLiteral("%1:%2").arg(link.host).arg(link.port);
    QTcpSocket s;
    s.connectToHost(link.host, quint16(link.port));
    // A timeout gets its own message, separate from refused or unreachable connections, which
    // carry Qt's error text.
    if (!s.waitForConnected(remaining(deadline))) {
        *why = s.error() == QAbstractSocket::SocketTimeoutError
                   ? QStringLiteral("连接打印机 %1 超时（未开机或网络不通）").arg(where)
                   : QStringLiteral("无法连接打印机 %1（%2）").arg(where, s.errorString());
        return false;
    }
    auto flush = [&] {
        // Qt buffers written data. The data count as sent only when that buffer is empty, and each
        // wait gets only the time that is left.
        while (s.bytesToWrite() > 0)
            if (!s.waitForBytesWritten(remaining(deadline)))
                return false;
        return true;
    };
    if (link.askStatus) {
        s.write(PrinterSend::StatusRequest());
        if (!flush()) {
            *why = QStringLiteral("打印机无响应（数据未能送出）");
            return false;
        }
        // The two status bytes may arrive in separate packets, so keep waiting until both are
        // there.
        while (s.bytesAvailable() < 2)
            if (!s.waitForReadyRead(remaining(deadline))) {
                *why = QStringLiteral("打印机 %1 无响应").arg(where);
                return false;
            }
        const QByteArray answer = s.read(2);
        *why = PrinterSend::StatusProblem(answer.at(0), answer.at(1));
        if (!why->isEmpty())
            return false;
    }
    s.write(bytes);
    if (!flush()) {
        *why = QStringLiteral("打印机 %1 无响应（数据未能送出）").arg(where);
        return false;
    }
    s.disconnectFromHost();
    if (s.state() != QAbstractSocket::UnconnectedState)
        s.waitForDisconnected(qMin(remaining(deadline), 300));
    return true;
}

bool sendCups(const PrinterLink &link, const QByteArray &bytes, const QDeadlineTimer &deadline, QString *why)
{
    if (link.queue.trimmed().isEmpty()) {
        *why = QStringLiteral("未设置 CUPS 打印队列");
        return false;
    }
    // The queue is an argument of its own: no shell ever reads it.
    QProcess lp;
    // "-o raw" makes CUPS pass the bytes through unfiltered, so the ESC/POS commands reach the
    // printer as they are.
    lp.start(QStringLiteral("lp"), {QStringLiteral("-d"), link.queue, QStringLiteral("-o"), QStringLiteral("raw"),
                                    QStringLiteral("-t"), QStringLiteral("receipt")});
    if (!lp.waitForStarted(remaining(deadline))) {
        *why = QStringLiteral("无法运行 lp（未安装 CUPS 客户端？）");
        return false;
    }
    lp.write(bytes);
    // Closing stdin ends the job's data, so lp can submit the job and exit.
    lp.closeWriteChannel();
    if (!lp.waitForFinished(remaining(deadline))) {
        // lp is killed if it outlives the deadline, then given a short wait to exit.
        lp.kill();
        lp.waitForFinished(200);
        *why = QStringLiteral("CUPS 无响应");
        return false;
    }
    if (lp.exitStatus() != QProcess::NormalExit || lp.exitCode() != 0) {
        // A crash or a non-zero exit shows lp's error output, or "打印失败" when it printed nothing.
        const QString text = QString::fromLocal8Bit(lp.readAllStandardError()).trimmed();
        *why = QStringLiteral("CUPS 队列 %1：%2").arg(link.queue, text.isEmpty() ? QStringLiteral("打印失败") : text);
        return false;
    }
    return true;
}

QMutex &sendingLock()
{
    // A function-local static, created once on first use. Every Send goes through it, so only one
    // job is sent at a time across all printers.
    static QMutex m;
    return m;
}

} // namespace

QString PrinterLink::display() const
{
    switch (kind) {
    case Kind::Desktop:
        return QStringLiteral("系统打印机");
    case Kind::Device:
        return device;
    case Kind::Serial:
        return QStringLiteral("%1 %2").arg(serialPort).arg(baud);
    case Kind::Network:
        return QStringLiteral("tcp://%1:%2").arg(host).arg(port);
    case Kind::Cups:
        return QStringLiteral("cups:") + queue;
    }
    return QString();
}

QList<int> PrinterLink::Bauds()
{
    return SerialPort::Bauds();
}

std::optional<PrinterLink> PrinterLink::ParseTcp(const QString &address, QString *why)
{
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("tcp") || url.host().isEmpty() ||
        (!url.path().isEmpty() && url.path() != QLatin1String("/")) || url.port(9100) <= 0) {
        if (why)
            *why = QStringLiteral("打印机地址应为 tcp://主机:端口：%1").arg(address);
        return std::nullopt;
    }
    PrinterLink l;
    l.kind = Kind::Network;
    l.host = url.host();
    l.port = url.port(9100);
    return l;
}

PrinterLink PrinterLink::Load(const QString &section)
{
    PrinterLink l;
    // A Link name not in kKindNames keeps the kind a default PrinterLink has.
    const QString kind = ReadIniString(section, QStringLiteral("Link"), QStringLiteral("desktop"));
    for (int i = 0; i < 5; ++i)
        if (kind == QLatin1String(kKindNames[i]))
            l.kind = Kind(i);
    l.device = ReadIniString(section, QStringLiteral("Device"), l.device);
    l.serialPort = ReadIniString(section, QStringLiteral("SerialPort"), l.serialPort);
    const int baud = ReadIniInt(section, QStringLiteral("Baud"), l.baud);
    if (Bauds().contains(baud))
        l.baud = baud;
    l.host = ReadIniString(section, QStringLiteral("Host"), l.host);
    const int port = ReadIniInt(section, QStringLiteral("Port"), l.port);
    // A port outside 1–65535 keeps the default port.
    if (port > 0 && port < 65536)
        l.port = port;
    l.queue = ReadIniString(section, QStringLiteral("Queue"), l.queue);
    // When the key is missing, the status request is on.
    l.askStatus = ReadIniInt(section, QStringLiteral("AskStatus"), 1) != 0;
    return l;
}

void PrinterLink::Save(const QString &section) const
{
    // Every field is written, whatever the kind, so switching kinds back and forth keeps the other
    // link's settings.
    WriteIniString(section, QStringLiteral("Link"), QLatin1String(kKindNames[int(kind)]));
    WriteIniString(section, QStringLiteral("Device"), device);
    WriteIniString(section, QStringLiteral("SerialPort"), serialPort);
    WriteIniInt(section, QStringLiteral("Baud"), baud);
    WriteIniString(section, QStringLiteral("Host"), host);
    WriteIniInt(section, QStringLiteral("Port"), port);
    WriteIniString(section, QStringLiteral("Queue"), queue);
    WriteIniInt(section, QStringLiteral("AskStatus"), askStatus ? 1 : 0);
}

namespace PrinterSend {

QByteArray StatusRequest()
{
    return QByteArray::fromHex("100401100404");
}

QString StatusProblem(char printer, char paper)
{
    // DLE EOT 4: bits 5 and 6 the paper's end; DLE EOT 1: bit 3 offline (cover open, error).
    if (uchar(paper) & 0x60)
        return QStringLiteral("打印机缺纸");
    if (uchar(printer) & 0x08)
        return QStringLiteral("打印机脱机（纸仓盖打开或出错）");
    return QString();
}

bool Send(const PrinterLink &link, const QByteArray &bytes, int budgetMs, QString *why)
{
    QString reason;
    // One deadline covers both the wait for the lock and the send itself, so a caller never waits
    // longer than budgetMs in total.
    const QDeadlineTimer deadline(budgetMs);
    bool ok = false;
    if (!sendingLock().tryLock(remaining(deadline))) {
        reason = QStringLiteral("打印机正忙");
    } else {
        switch (link.kind) {
        case PrinterLink::Kind::Desktop:
            // A desktop link has no receipt printer to write to, so it always fails with this
            // reason.
            reason = QStringLiteral("未设置小票打印机");
            break;
        case PrinterLink::Kind::Device:
            ok = sendDevice(link, bytes, deadline, &reason);
            break;
        case PrinterLink::Kind::Serial:
            ok = sendSerial(link, bytes, deadline, &reason);
            break;
        case PrinterLink::Kind::Network:
            ok = sendNetwork(link, bytes, deadline, &reason);
            break;
        case PrinterLink::Kind::Cups:
            ok = sendCups(link, bytes, deadline, &reason);
            break;
        }
        sendingLock().unlock();
    }
    // why may be null. On success it is set empty.
    if (why)
        *why = ok ? QString() : reason;
    return ok;
}

void SendInBackground(const PrinterLink &link, const QByteArray &bytes, QObject *receiver,
                      std::function<void(bool ok, const QString &why)> done)
{
    struct Outcome {
        bool ok = false;
        QString why;
    };
    // Shared between the thread's function and the finished handler, so the result survives until
    // both have run.
    auto outcome = std::make_shared<Outcome>();
    // The link and the bytes are captured by copy, so the caller's objects may go away while the
    // job is sent.
    QThread *t = QThread::create([link, bytes, outcome] { outcome->ok = Send(link, bytes, kBudgetMs, &outcome->why); });
    QObject::connect(t, &QThread::finished, t, &QObject::deleteLater);
    if (receiver && done)
        QObject::connect(t, &QThread::finished, receiver, [outcome, done] { done(outcome->ok, outcome->why); });
    t->start();
}

} // namespace PrinterSend
