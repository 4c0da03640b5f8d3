/*
 * Opens a serial device through termios in raw mode at a speed from Bauds, keeping the descriptor
 * in m_fd until the destructor closes it. open must succeed before fd() is written to elsewhere or
 * drain is used; drain polls the driver's output queue until it is empty or the deadline passes.
 * Failures come back as a message in *why.
 */
#include "SerialPort.h"

#include <QThread>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// B0 marks a speed that is not supported, and open refuses it. This list must stay in step with
// Bauds.
speed_t speedOf(int baud)
{
    switch (baud) {
    case 1200:
        return B1200;
    case 2400:
        return B2400;
    case 4800:
        return B4800;
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    default:
        return B0;
    }
}

} // namespace

SerialPort::~SerialPort()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

QList<int> SerialPort::Bauds()
{
    return {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
}

bool SerialPort::open(const QString &path, int baud, QString *why)
{
    const speed_t speed = speedOf(baud);
    if (speed == B0) {
        *why = QStringLiteral("串口速率不支持：%1").arg(baud);
        return false;
    }
    const QByteArray p = path.toLocal8Bit();
    // O_NONBLOCK keeps the open from waiting on modem lines. O_NOCTTY stops the port from becoming
    // the controlling terminal.
    m_fd = ::open(p.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0) {
        // errno is saved before the message is built, so that later calls cannot overwrite it.
        const int e = errno;
        *why = e == ENOENT || e == ENODEV || e == ENXIO ? QStringLiteral("串口不存在或设备未连接：%1").arg(path)
               : e == EACCES || e == EPERM
                   ? QStringLiteral("没有使用 %1 的权限（操作系统用户需加入 dialout 组）").arg(path)
                   : QStringLiteral("%1：%2").arg(path, QString::fromLocal8Bit(std::strerror(e)));
        return false;
    }
    termios t{};
    // tcgetattr fails on a device that is not a terminal, hence the message "not a serial port".
    if (::tcgetattr(m_fd, &t) != 0) {
        *why = QStringLiteral("%1 不是串口").arg(path);
        return false;
    }
    ::cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;
    // cfmakeraw has already set 8 data bits. This line leaves one stop bit and no parity, and
    // turns off hardware flow control.
    t.c_cflag &= ~(CSTOPB | PARENB | CRTSCTS);
    t.c_iflag &= ~(IXON | IXOFF | IXANY);
    // VMIN and VTIME of 0 make read return at once with whatever has arrived.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    if (::cfsetispeed(&t, speed) != 0 || ::cfsetospeed(&t, speed) != 0 || ::tcsetattr(m_fd, TCSANOW, &t) != 0) {
        *why = QStringLiteral("无法设置串口 %1：%2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    ::tcflush(m_fd, TCIOFLUSH);
    return true;
}

bool SerialPort::drain(const QDeadlineTimer &deadline)
{
    for (;;) {
        int queued = 0;
        // A failed ioctl counts as drained, so the loop cannot spin until the deadline on an
        // error.
        if (::ioctl(m_fd, TIOCOUTQ, &queued) != 0 || queued <= 0)
            return true;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(10);
    }
}
