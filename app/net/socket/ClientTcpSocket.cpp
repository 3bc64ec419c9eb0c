/*
 * Keeps one current TcpSocket for a chat client and turns its events into calls on the processor.
 * connect() makes the transport and onEvent() receives what it reports. Headers and lines go
 * straight to the current transport, so before the first connect() they are dropped, and headers
 * must be set again after each new one.
 */
#include "ClientTcpSocket.h"

#include "IProcessCMD.h"
#include "TcpSocket.h"

#include "shell/Debug.h"

ClientTcpSocket::ClientTcpSocket(IProcessCMD *processor, QObject *parent)
    : QObject(parent), m_processor(processor) {
    if (m_processor)
        m_processor->setClientSocket(this);
}

ClientTcpSocket::~ClientTcpSocket() {
    // The transport is a child and lives until the base destructor; its events must not reach a
    // half-destroyed client.
    if (m_socket)
        m_socket->disconnect(this);
}

void ClientTcpSocket::connect(const QString &uri, quint16 port) {
    if (m_connected)
        return;
    // Every attempt gets its own transport; an earlier one is never used again.
    if (m_socket) {
        // Cut off before closing so that nothing from the old transport arrives any more.
        // deleteLater() because connect() may be running inside one of its events.
        m_socket->disconnect(this);
        m_socket->close();
        m_socket->deleteLater();
    }
    m_socket = new TcpSocket(uri, port, this);
    QObject::connect(m_socket, &TcpSocket::event, this, &ClientTcpSocket::onEvent);
    QObject::connect(m_socket, &TcpSocket::lineWritten, this, &ClientTcpSocket::lineWritten);
    m_socket->connect();
}

void ClientTcpSocket::close() {
    if (!m_socket)
        return;
    m_socket->close();
    // TcpSocket::close() raises no event, so the flag has to be cleared here.
    m_connected = false;
}

void ClientTcpSocket::setHeader(const QVariant &value) {
    if (m_socket)
        m_socket->setHeader(value);
}

void ClientTcpSocket::sendArray(const QVariantList &params, const QString &tag) {
    if (m_socket)
        m_socket->send(params, tag);
}

bool ClientTcpSocket::connecting() const {
    return m_socket && m_socket->connecting();
}

void ClientTcpSocket::onEvent(const TcpSocketEvent &event) {
    if (!m_processor)
        return;
    const QString &type = event.type;
    if (type == TcpSocketEvent::RECEIVED) {
        m_processor->processServerFrame(event.frame.root());
    } else if (type == TcpSocketEvent::CLOSE) {
        // Cleared before the processor is told: a connect() made from processClosed() would
        // otherwise return at once.
        m_connected = false;
        Debug::out(QStringLiteral("Discone:") + event.toJson());
        m_processor->processClosed();
    } else if (type == TcpSocketEvent::CONNECT) {
        m_connected = true;
        m_processor->processConnected();
    } else if (type == TcpSocketEvent::SENDING) {
        m_processor->processSending();
    } else {
        // A broken connection or a fatal frame leaves the transport closed; the flag follows,
        // or the keeper would wait for ever on a connection that is gone.
        m_connected = m_socket && m_socket->connected();
        m_processor->processError(type);
    }
}
