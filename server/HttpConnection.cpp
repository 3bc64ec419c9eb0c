/*
 * Moves bytes from one socket through the parser to the service, and the answers back. While
 * requests are served, readPending reads at most one chunk per call and process answers the
 * complete ones; both hold back while too much output is unsent, and the bytesWritten handler sets
 * them going again. m_closing ends the answering of requests while the socket may still be open,
 * and m_finished marks that closed has been emitted.
 */
#include "HttpConnection.h"

#include "HttpAnswer.h"
#include "HttpService.h"

#include <QTcpSocket>

HttpConnection::HttpConnection(QTcpSocket *socket, HttpService &service, int idleMs,
                               QObject *parent)
    : QObject(parent), m_socket(socket), m_service(service),
      m_parser([&service](const HttpMessage &head) { return service.bodyLimit(head); }),
      m_peer(socket->peerAddress()) {
    m_socket->setParent(this);
    m_socket->setReadBufferSize(kReadChunk);
    m_idle.setSingleShot(true);
    m_idle.setInterval(idleMs);
    connect(&m_idle, &QTimer::timeout, this, &HttpConnection::abort);
    connect(m_socket, &QTcpSocket::readyRead, this, &HttpConnection::readPending);
    // Answering stops above 4 MiB unsent and goes on at 2 MiB or less, so a slow client does not
    // switch it on and off with every small write.
    connect(m_socket, &QTcpSocket::bytesWritten, this, [this] {
        m_idle.start();
        if (!m_closing && m_socket->bytesToWrite() <= kMaxUnsent / 2)
            readPending();
    });
    connect(m_socket, &QTcpSocket::disconnected, this, &HttpConnection::finish);
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this] {
        if (m_socket->state() == QAbstractSocket::UnconnectedState)
            finish();
    });
    m_idle.start();
    // Bytes may have come with the connection itself.
    if (m_socket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &HttpConnection::readPending, Qt::QueuedConnection);
}

HttpConnection::~HttpConnection() {
    // The socket is a child and dies in ~QObject, after the members its handlers use, so no signal
    // may reach them then.
    m_socket->disconnect(this);
}

void HttpConnection::abort() {
    m_socket->abort();
    finish();
}

void HttpConnection::finish() {
    if (m_finished)
        return;
    m_finished = true;
    m_closing = true;
    m_idle.stop();
    emit closed(this);
}

void HttpConnection::readPending() {
    if (m_finished)
        return;
    m_idle.start();
    if (m_closing) {
        // What a refused client still sends is read and dropped, up to a limit.
        while (m_drain > 0 && m_socket->bytesAvailable() > 0)
            m_drain -= m_socket->read(qMin(m_socket->bytesAvailable(), kReadChunk)).size();
        closeWhenDrained();
        return;
    }
    if (m_socket->bytesToWrite() > kMaxUnsent)
        return; // goes on once the client has taken some of its answers
    // After a pause this may read nothing, yet process() must run: whole requests can still wait
    // in the parser.
    m_parser.feed(m_socket->read(kReadChunk));
    process();
    // More may wait beyond one chunk; the socket does not announce it again.
    if (!m_closing && m_socket->bytesAvailable() > 0 && m_socket->bytesToWrite() <= kMaxUnsent)
        QMetaObject::invokeMethod(this, &HttpConnection::readPending, Qt::QueuedConnection);
}

void HttpConnection::process() {
    while (!m_closing && m_socket->bytesToWrite() <= kMaxUnsent) {
        const HttpParser::Step step = m_parser.next();
        if (step == HttpParser::NeedMore)
            return;
        if (step == HttpParser::Refused) {
            send(m_service.refuse(m_parser.refusal(), m_parser.head()), false, true);
            m_closing = true;
            // For an oversized body with 20 MiB unread, 16 MiB are dropped before the connection
            // closes.
            m_drain = qMin(m_parser.unreadBody(), kMaxDrain);
            closeWhenDrained();
            return;
        }
        const HttpMessage request = m_parser.take();
        const HttpAnswer answer = m_service.answer(request);
        const bool keepAlive = request.keepAlive();
        send(answer, keepAlive, request.method != "HEAD");
        if (!keepAlive) {
            m_closing = true;
            m_socket->disconnectFromHost();
        }
    }
}

void HttpConnection::send(const HttpAnswer &answer, bool keepAlive, bool withBody) {
    m_socket->write(answer.serialize(keepAlive, withBody));
}

void HttpConnection::closeWhenDrained() {
    // Buffered output is still sent before the socket closes; the state check keeps later reads
    // from asking again.
    if (m_drain <= 0 && m_socket->state() == QAbstractSocket::ConnectedState)
        m_socket->disconnectFromHost();
}
