#include "HttpListener.h"

#include "HttpAnswer.h"
#include "HttpConnection.h"
#include "ServerLog.h"
#include "TcpAcceptor.h"

#include <QTcpSocket>

HttpListener::HttpListener(HttpService &service, Limits limits, QObject *parent)
    : QObject(parent), m_service(service), m_limits(limits),
      m_acceptor(new TcpAcceptor(limits.retryMs, this)) {
    connect(m_acceptor, &TcpAcceptor::accepted, this, &HttpListener::take);
    connect(m_acceptor, &TcpAcceptor::starved, this, &HttpListener::reportStarved);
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

bool HttpListener::isStarved() const {
    return m_acceptor->isStarved();
}

void HttpListener::close() {
    m_acceptor->close();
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

void HttpListener::reportStarved() {
    // One line for a spell of shortage, however often a freed handle is taken again.
    if (m_lastStarvedLog.isValid() && !m_lastStarvedLog.hasExpired(60 * 1000))
        return;
    m_lastStarvedLog.start();
    qCWarning(lcServer).noquote() << "HTTP: out of file handles, accepting again when one is free";
}

void HttpListener::connectionClosed(HttpConnection *connection) {
    m_connections.removeOne(connection);
    const auto it = m_perAddress.find(connection->peerAddress());
    if (it != m_perAddress.end() && --*it <= 0)
        m_perAddress.erase(it);
    connection->deleteLater();
    // A handle has just been freed.
    if (m_acceptor->isStarved())
        m_acceptor->retry();
}
