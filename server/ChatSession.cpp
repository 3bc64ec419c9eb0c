#include "ChatSession.h"

#include "ChatLog.h"

#include <QTcpSocket>

ChatSession::ChatSession(QTcpSocket *socket, qsizetype maxLineBytes, QObject *parent)
    : QObject(parent), m_socket(socket), m_reader(maxLineBytes) {
    m_socket->setParent(this);
    connect(m_socket, &QTcpSocket::readyRead, this, &ChatSession::readPending);
    connect(m_socket, &QTcpSocket::disconnected, this, [this] {
        if (m_closed)
            return;
        m_closed = true;
        emit closed(this);
    });
}

ChatSession::~ChatSession() = default;

void ChatSession::setLogin(const QString &account, const QString &realName) {
    m_account = account;
    m_realName = realName;
}

void ChatSession::write(const QByteArray &frame) {
    if (!m_closed && m_socket->state() == QAbstractSocket::ConnectedState)
        m_socket->write(frame);
}

qint64 ChatSession::pendingBytes() const {
    return m_socket->bytesToWrite();
}

void ChatSession::disconnectFromPeer() {
    m_socket->abort();
    if (!m_closed) {
        m_closed = true;
        emit closed(this);
    }
}

QString ChatSession::peer() const {
    return m_socket->peerAddress().toString() + QLatin1Char(':') +
           QString::number(m_socket->peerPort());
}

void ChatSession::readPending() {
    if (m_closed)
        return;
    const QList<protocol::CommandLineReader::Event> events = m_reader.feed(m_socket->readAll());
    for (const auto &ev : events) {
        if (m_closed)
            return;
        if (ev.ok)
            emit commandReceived(this, ev.command.params);
        else
            emit lineRejected(this, ev.error);
    }
    if (m_reader.failed() && !m_closed) {
        qCWarning(lcChatServer) << "line too long from" << peer() << "- dropping the connection";
        disconnectFromPeer();
    }
}
