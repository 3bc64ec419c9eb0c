#pragma once

#include <QHostAddress>
#include <QLoggingCategory>
#include <QObject>
#include <QString>
#include <QTimer>

class QSocketNotifier;
class QTcpServer;
class QTcpSocket;

// A listening socket that accepts connections itself rather than through QTcpServer, which on
// running out of file handles retries the failing accept in a busy loop and never says so:
// here accepting pauses (one line in the log), and goes on when a handle is free
// (handleFreed(), or the retry timer), with one line more. The HTTP and the chat listener are
// one each.
class TcpAcceptor : public QObject {
    Q_OBJECT
public:
    using Category = const QLoggingCategory &(*)();
    static constexpr int kDefaultRetryMs = 500;

    // service names the listener in the log ("chat server").
    TcpAcceptor(QString service, Category log, QObject *parent = nullptr);
    ~TcpAcceptor() override;

    bool listen(const QHostAddress &address, quint16 port);
    void close();
    bool isListening() const;
    quint16 port() const;
    QString errorString() const;

    bool isPaused() const { return m_paused; }
    void setRetryInterval(int msecs) { m_retry.setInterval(msecs); }
    // A handle has been closed: try again at once.
    void handleFreed();
    // From now on connections come as handles (handleAccepted), for a receiver that serves
    // them on other threads.
    void setHandsOverHandles(bool handles) { m_handles = handles; }

signals:
    // A new connection; the receiver takes the socket over.
    void accepted(QTcpSocket *socket);
    // A new connection's handle, non-blocking; the receiver closes it.
    void handleAccepted(int fd);

private:
    void acceptPending();
    void resume();

    QString m_service;
    Category m_log;
    QTcpServer *m_server;
    QSocketNotifier *m_notifier = nullptr;
    QTimer m_retry;
    bool m_paused = false;
    bool m_handles = false;
};
