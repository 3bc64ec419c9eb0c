#pragma once

#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <QTimer>

class QSocketNotifier;
class QTcpSocket;

// A listening TCP socket that accepts on its own. QTcpServer of this Qt neither reports nor
// survives running out of file handles: the pending connection keeps the socket readable, every
// accept fails, and the process spins. Here a failing accept pauses accepting, starved() says so,
// and accepting goes on after retryMs, or at once on retry() (a connection was closed).
class TcpAcceptor : public QObject {
    Q_OBJECT
public:
    explicit TcpAcceptor(int retryMs, QObject *parent = nullptr);
    ~TcpAcceptor() override;

    bool listen(const QHostAddress &address, quint16 port);
    quint16 port() const { return m_server.serverPort(); }
    QString errorString() const { return m_server.errorString(); }
    void close();

    bool isStarved() const { return m_starved; }
    // A handle may just have been freed: try to accept now.
    void retry();

signals:
    // A new connection; the receiver takes the socket (it has no parent).
    void accepted(QTcpSocket *socket);
    // Accepting paused for want of file handles; once for each spell of shortage.
    void starved();

private:
    void acceptPending();

    QTcpServer m_server; // listens; the accepting is this class's own
    QSocketNotifier *m_notifier = nullptr;
    QTimer m_retry;
    bool m_starved = false;
};
