#include "ChatSession.h"

#include "ChatLog.h"

#include <QTcpSocket>

ChatSession::ChatSession(QTcpSocket *socket, qsizetype maxLineBytes, int loginTimeoutMs,
                         int idleTimeoutMs, QObject *parent)
    : QObject(parent), m_socket(socket), m_reader(maxLineBytes),
      m_peer(socket->peerAddress().toString() + QLatin1Char(':') +
             QString::number(socket->peerPort())),
      m_peerAddress(socket->peerAddress()), m_idleTimeoutMs(idleTimeoutMs) {
    m_socket->setParent(this);
    connect(m_socket, &QTcpSocket::readyRead, this, &ChatSession::readPending);
    connect(m_socket, &QTcpSocket::disconnected, this, [this] {
        if (m_closed)
            return;
        m_closed = true;
        emit closed(this);
    });
    m_loginTimer.setSingleShot(true);
    m_idleTimer.setSingleShot(true);
    connect(&m_loginTimer, &QTimer::timeout, this, &ChatSession::timedOut);
    connect(&m_idleTimer, &QTimer::timeout, this, [this] {
        const qint64 left = m_idleTimeoutMs - m_sinceRead.elapsed();
        if (left > 0)
            m_idleTimer.start(int(left));
        else
            timedOut();
    });
    m_loginTimer.start(loginTimeoutMs);
    m_idleTimer.start(idleTimeoutMs);
    m_sinceRead.start();
}

ChatSession::~ChatSession() = default;

void ChatSession::setLogin(const QString &account, const QString &realName) {
    m_account = account;
    m_realName = realName;
    if (!account.isEmpty())
        m_loginTimer.stop();
}

void ChatSession::write(const QByteArray &frame) {
    if (!m_closed && m_socket->state() == QAbstractSocket::ConnectedState)
        m_socket->write(frame);
}

qint64 ChatSession::pendingBytes() const {
    return m_socket->bytesToWrite();
}

void ChatSession::disconnectFromPeer() {
    m_loginTimer.stop();
    m_idleTimer.stop();
    m_socket->abort();
    if (!m_closed) {
        m_closed = true;
        emit closed(this);
    }
}

void ChatSession::complain(const QString &reason) {
    if (m_complaints++ == 0)
        qCWarning(lcChatServer).noquote() << "ignored from" << m_peer << ":" << reason;
}

void ChatSession::timedOut() {
    if (m_closed)
        return;
    qCInfo(lcChatServer) << (isLoggedIn() ? "closing an idle connection from"
                                          : "closing a connection that did not log in from")
                         << m_peer;
    disconnectFromPeer();
}

void ChatSession::readPending() {
    if (m_closed)
        return;
    m_sinceRead.start();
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
        qCWarning(lcChatServer) << "line too long from" << m_peer << "- dropping the connection";
        disconnectFromPeer();
    }
}
