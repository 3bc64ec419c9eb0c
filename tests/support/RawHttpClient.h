#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QTcpSocket>

// One TCP connection to an HTTP server that writes exactly the bytes it is given and reads
// the answers as they come, for tests of the server's framing, time-outs and limits.
//
//     RawHttpClient c(port);                         // from 127.0.0.1
//     c.write("GET /version.txt HTTP/1.0\r\n\r\n");
//     QCOMPARE(c.next().status, 200);
//     QVERIFY(c.waitClosed());
class RawHttpClient : public QObject {
    Q_OBJECT
public:
    struct Answer {
        int status = 0; // 0 when no whole answer came in time
        QByteArray head;
        QByteArray body;
        QByteArray header(const QByteArray &name) const;
    };

    // Connects to 127.0.0.1:port, from the given loopback address when it is not null.
    explicit RawHttpClient(quint16 port, const QHostAddress &from = QHostAddress());

    bool waitConnected(int timeoutMs = 5000);
    void write(const QByteArray &bytes);
    // The next whole answer (a Content-Length body), waiting for it; the answer to a HEAD
    // request has no body whatever its length says.
    Answer next(int timeoutMs = 5000, bool toHead = false);
    // Waits until the server has closed the connection.
    bool waitClosed(int timeoutMs = 5000);
    bool isOpen() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    void close() { m_socket.abort(); }

private:
    bool takeAnswer(Answer *out, bool toHead);

    QTcpSocket m_socket;
    QByteArray m_buffer;
};
