#include "HttpListener.h"

#include "HttpAnswer.h"
#include "HttpConnection.h"
#include "ServerLog.h"

#include <QTcpServer>
#include <QTcpSocket>

HttpListener::HttpListener(HttpService &service, Limits limits, QObject *parent)
    : QObject(parent), m_service(service), m_limits(limits), m_server(new QTcpServer(this)) {
    m_retry.setSingleShot(true);
    m_retry.setInterval(m_limits.retryMs);
    connect(&m_retry, &QTimer::timeout, this, &HttpListener::resume);
    connect(m_server, &QTcpServer::newConnection, this, &HttpListener::acceptPending);
    connect(m_server, &QTcpServer::acceptError, this, &HttpListener::acceptFailed);
}

HttpListener::~HttpListener() {
    close();
}

bool HttpListener::listen(const QHostAddress &address, quint16 port) {
    return m_server->listen(address, port);
}

quint16 HttpListener::port() const {
    return m_server->serverPort();
}

QString HttpListener::errorString() const {
    return m_server->errorString();
}

void HttpListener::close() {
    m_retry.stop();
    m_server->close();
    const QList<HttpConnection *> connections = m_connections;
    m_connections.clear();
    m_perAddress.clear();
    for (HttpConnection *c : connections) {
        c->disconnect(this);
        delete c;
    }
}

void HttpListener::acceptPending() {
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        m_starved = false;
        const QHostAddress peer = socket->peerAddress();
        int &count = m_perAddress[peer];
        if (count >= m_limits.connectionsPerAddress) {
            // Said in one small write that the kernel takes at once, then closed.
            socket->write(
                HttpAnswer::text(503, QStringLiteral("连接过多，请稍后再试")).serialize(false));
            socket->flush();
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++count;
        auto *connection = new HttpConnection(socket, m_service, m_limits.idleMs, this);
        m_connections.append(connection);
        connect(connection, &HttpConnection::closed, this, &HttpListener::connectionClosed);
    }
}

void HttpListener::acceptFailed(QAbstractSocket::SocketError error) {
    // QTcpServer has paused accepting; nothing resumes it but this listener.
    if (error == QAbstractSocket::SocketResourceError && !m_starved) {
        m_starved = true;
        // One line for a spell of shortage, however often a freed handle is taken again.
        if (!m_lastStarvedLog.isValid() || m_lastStarvedLog.hasExpired(60 * 1000)) {
            m_lastStarvedLog.start();
            qCWarning(lcServer).noquote()
                << "HTTP: out of file handles, accepting again when one is free";
        }
        emit starved();
    }
    m_retry.start();
}

void HttpListener::resume() {
    m_server->resumeAccepting();
}

void HttpListener::connectionClosed(HttpConnection *connection) {
    m_connections.removeOne(connection);
    const auto it = m_perAddress.find(connection->peerAddress());
    if (it != m_perAddress.end() && --*it <= 0)
        m_perAddress.erase(it);
    connection->deleteLater();
    // A handle has just been freed.
    if (m_starved)
        resume();
}
