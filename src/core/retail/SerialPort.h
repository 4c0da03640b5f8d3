#pragma once
// A serial port opened raw (8 data bits, no parity, one stop bit, no flow control) at a set
// speed through termios: receipt printers and customer displays on RS-232 or a USB adapter.

#include <QDeadlineTimer>
#include <QList>
#include <QString>

class SerialPort {
public:
    SerialPort() = default;
    ~SerialPort();
    SerialPort(const SerialPort &) = delete;
    SerialPort &operator=(const SerialPort &) = delete;

    // False with the reason (no such port, no right to it, not a serial port, a speed it lacks).
    bool open(const QString &path, int baud, QString *why);
    int fd() const { return m_fd; }
    // Waits until the port has sent what was written; false when the deadline came first.
    bool drain(const QDeadlineTimer &deadline);

    static QList<int> Bauds(); // 1200 … 115200

private:
    int m_fd = -1;
};
