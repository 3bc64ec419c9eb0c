#pragma once

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTimer>

class QSocketNotifier;
class QTcpServer;
class QTcpSocket;

// The chat port's listening socket. It accepts connections itself rather than through
// QTcpServer, which on running out of file handles retries the failing accept in a busy loop
// and never says so: here the listener pauses, logs one line, and accepts again when a handle
// is free (handleFreed(), or the retry timer).
class ChatListener : public QObject {
    Q_OBJECT
public:
    static constexpr int kDefaultRetryMs = 500;

    explicit ChatListener(QObject *parent = nullptr);
    ~ChatListener() override;

    bool listen(const QHostAddress &address, quint16 port);
    void close();
    bool isListening() const;
    quint16 port() const;
    QString errorString() const;

    bool isPaused() const { return m_paused; }
    void setRetryInterval(int msecs) { m_retry.setInterval(msecs); }
    // A handle has been closed: try again at once.
    void handleFreed();

signals:
    // A new connection, owned by the receiver.
    void accepted(QTcpSocket *socket);

private:
    void acceptPending();
    void resume();

    QTcpServer *m_server;
    QSocketNotifier *m_notifier = nullptr;
    QTimer m_retry;
    bool m_paused = false;
};
