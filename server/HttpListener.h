#pragma once

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>

class HttpConnection;
class HttpService;
class QTcpSocket;
class TcpAcceptor;

// Accepts the HTTP connections and keeps them within bounds: at most connectionsPerAddress at
// a time from one address, each closed after idleMs without traffic. When the process runs
// out of file handles, accepting pauses (a line in the log) and goes on as soon as a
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
    bool isPaused() const;

private:
    void take(QTcpSocket *socket);
    void connectionClosed(HttpConnection *connection);

    HttpService &m_service;
    Limits m_limits;
    TcpAcceptor *m_acceptor;
    QList<HttpConnection *> m_connections;
    QHash<QHostAddress, int> m_perAddress;
};
