/*
 * Accepts connections on a loopback port, gathers each socket's bytes until one whole request is
 * there, records it and writes back the preset reply. Bytes wait in a buffer per socket, because
 * readyRead may deliver a request in pieces. The work runs in signal handlers, so a test has to
 * spin the event loop for anything to be received or answered.
 */
#include "LoopbackHttpServer.h"

#include <QTcpSocket>

QHash<QString, QString> LoopbackHttpServer::Request::form() const {
    QHash<QString, QString> fields;
    // Splitting comes before decoding, so an encoded & or = inside a value stays data: a=1%262&b
    // gives a -> "1&2" and b -> empty.
    for (const QByteArray &pair : body.split('&')) {
        if (pair.isEmpty())
            continue;
        const qsizetype eq = pair.indexOf('=');
        const QByteArray name = eq < 0 ? pair : pair.left(eq);
        const QByteArray value = eq < 0 ? QByteArray() : pair.mid(eq + 1);
        fields.insert(QString::fromUtf8(QByteArray::fromPercentEncoding(name)),
                      QString::fromUtf8(QByteArray::fromPercentEncoding(value)));
    }
    return fields;
}

LoopbackHttpServer::LoopbackHttpServer(QObject *parent) : QObject(parent) {
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                // The buffer is keyed by the socket's address, so its entry goes before the socket
                // is deleted.
                m_buffers.remove(socket);
                socket->deleteLater();
            });
        }
    });
}

QString LoopbackHttpServer::baseUrl() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

void LoopbackHttpServer::answer(int status, const QByteArray &body, const QByteArray &contentType) {
    m_status = status;
    m_body = body;
    m_contentType = contentType;
    m_silent = false;
}

void LoopbackHttpServer::onReadyRead(QTcpSocket *socket) {
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;
    Request request;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
    request.method = start.value(0);
    request.path = start.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                   lines[i].mid(colon + 1).trimmed());
    }
    // Without the header the value is empty and converts to 0, so a GET is whole at the blank
    // line.
    const qsizetype length = request.headers.value("content-length").toLongLong();
    if (buffer.size() < headerEnd + 4 + length)
        return; // the body is still on its way
    request.body = buffer.mid(headerEnd + 4, length);
    buffer.remove(0, headerEnd + 4 + length);
    m_requests.append(request);
    // A slot connected directly can still call answer() or neverAnswer() for this very request, as
    // the reply settings are read after the signal.
    emit requestReceived();
    if (m_silent)
        return;
    QByteArray reply = "HTTP/1.1 " + QByteArray::number(m_status) +
                       " X\r\nContent-Type: " + m_contentType +
                       "\r\nContent-Length: " + QByteArray::number(m_body.size()) +
                       "\r\nConnection: close\r\n\r\n" + m_body;
    socket->write(reply);
    socket->disconnectFromHost();
}
