#pragma once
// A receipt printer on 127.0.0.1 for the tests: answers the status request with `status`
// (nothing when empty) and keeps every byte it receives; `silent` accepts and never reads.

#include "PrinterLink.h"

#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

struct FakePrinter {
    QTcpServer server;
    QByteArray received, status;
    bool silent = false;
    QList<QTcpSocket *> peers;

    FakePrinter(QByteArray answer = QByteArray("\x12\x12", 2)) : status(answer)
    {
        QVERIFY(server.listen(QHostAddress::LocalHost));
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            QTcpSocket *s = server.nextPendingConnection();
            peers << s;
            if (silent)
                return;
            QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                const QByteArray got = s->readAll();
                received += got;
                if (!status.isEmpty() && got.contains(PrinterSend::StatusRequest()))
                    s->write(status);
            });
        });
    }
    PrinterLink link() const
    {
        PrinterLink l;
        l.kind = PrinterLink::Kind::Network;
        l.host = QStringLiteral("127.0.0.1");
        l.port = server.serverPort();
        return l;
    }
};
