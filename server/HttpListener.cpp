/*
 * Wraps each accepted socket in an HttpConnection and keeps a list of them and a count per
 * address, which must change together. take adds to both, connectionClosed removes from both when
 * a connection reports its end, and close empties both at once.
 */
#include "HttpListener.h"

#include "HttpAnswer.h"
#include "HttpConnection.h"
#include "ServerLog.h"
#include "TcpAcceptor.h"

#include <QTcpSocket>

HttpListener::HttpListener(HttpService &service, Limits limits, QObject *parent)
    : QObject(parent), m_service(service), m_limits(limits),
      m_acceptor(new TcpAcceptor(QStringLiteral("HTTP server"), lcServer, this)) {
    m_acceptor->setRetryInterval(limits.retryMs);
    connect(m_acceptor, &TcpAcceptor::accepted, this, &HttpListener::take);
}

HttpListener::~HttpListener() {
    close();
}

bool HttpListener::listen(const QHostAddress &address, quint16 port) {
    return m_acceptor->listen(address, port);
}

quint16 HttpListener::port() const {
    return m_acceptor->port();
}

QString HttpListener::errorString() const {
    return m_acceptor->errorString();
}

bool HttpListener::isPaused() const {
    return m_acceptor->isPaused();
}

void HttpListener::close() {
    m_acceptor->close();
    // Works on a copy with the books already cleared, and deletes at once rather than later
    // because the connections refer to the service.
    const QList<HttpConnection *> connections = m_connections;
    m_connections.clear();
    m_perAddress.clear();
    for (HttpConnection *c : connections) {
        c->disconnect(this);
        delete c;
    }
}

void HttpListener::take(QTcpSocket *socket) {
    const QHostAddress peer = socket->peerAddress();
    // A new address starts at 0; with a limit of 32 the 33rd connection at a time gets the 503 and
    // is never counted.
    int &count = m_perAddress[peer];
    if (count >= m_limits.connectionsPerAddress) {
        // Said in one small write that the kernel takes at once, then closed.
        socket->write(
            HttpAnswer::text(503, QStringLiteral("连接过多，请稍后再试")).serialize(false));
        socket->flush();
        socket->abort();
        socket->deleteLater();
        return;
    }
    ++count;
    auto *connection = new HttpConnection(socket, m_service, m_limits.idleMs, this);
    m_connections.append(connection);
    connect(connection, &HttpConnection::closed, this, &HttpListener::connectionClosed);
}

void HttpListener::connectionClosed(HttpConnection *connection) {
    m_connections.removeOne(connection);
    // Uses the address saved by the connection, since a disconnected socket no longer knows its
    // peer.
    const auto it = m_perAddress.find(connection->peerAddress());
    if (it != m_perAddress.end() && --*it <= 0)
        m_perAddress.erase(it);
    // The connection is still inside its own closed signal, so it cannot be deleted here directly.
    connection->deleteLater();
    // A handle has just been freed.
    m_acceptor->handleFreed();
}
