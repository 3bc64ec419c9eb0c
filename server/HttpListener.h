#pragma once

#include <QAbstractSocket>
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QTimer>

class HttpConnection;
class HttpService;
class QTcpServer;

// Accepts the HTTP connections and keeps them within bounds: at most connectionsPerAddress at
// a time from one address, each closed after idleMs without traffic. When the process runs
// out of file handles, accepting pauses (one line in the log) and goes on as soon as a
// connection closes, or retryMs later, so the listener never stays deaf.
class HttpListener : public QObject {
    Q_OBJECT
public:
    struct Limits {
        int connectionsPerAddress = 32;
        int idleMs = 60 * 1000;
        int retryMs = 250;
    };

    HttpListener(HttpService &service, Limits limits, QObject *parent = nullptr);
    ~HttpListener() override;

    bool listen(const QHostAddress &address, quint16 port);
    quint16 port() const;
    QString errorString() const;
    void close();

    int connectionCount() const { return int(m_connections.size()); }
    // Accepting waits for a free file handle.
    bool isStarved() const { return m_starved; }

signals:
    // Accepting paused for want of file handles.
    void starved();

private:
    void acceptPending();
    void acceptFailed(QAbstractSocket::SocketError error);
    void connectionClosed(HttpConnection *connection);
    void resume();

    HttpService &m_service;
    Limits m_limits;
    QTcpServer *m_server;
    QTimer m_retry;
    QList<HttpConnection *> m_connections;
    QHash<QHostAddress, int> m_perAddress;
    QElapsedTimer m_lastStarvedLog;
    bool m_starved = false;
};
