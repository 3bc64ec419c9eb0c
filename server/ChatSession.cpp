/*
 * Keeps one connection's log-in, timers and closed state, and passes its frames and close request
 * to the I/O loop by id. A timeout, the server's own disconnect and the peer's end all lead to
 * end(), which runs once. Unsent bytes and the last read time are atomics shared with the loop.
 */
#include "ChatSession.h"

#include "ChatLog.h"

ChatSession::ChatSession(quint64 id, ChatIoLoop &loop, std::shared_ptr<ChatIoLoop::Shared> shared,
                         const QHostAddress &peerAddress, quint16 peerPort, int loginTimeoutMs,
                         int idleTimeoutMs, QObject *parent)
    : QObject(parent), m_id(id), m_loop(loop), m_shared(std::move(shared)),
      m_peer(peerAddress.toString() + QLatin1Char(':') + QString::number(peerPort)),
      m_peerAddress(peerAddress), m_idleTimeoutMs(idleTimeoutMs) {
    m_loginTimer.setSingleShot(true);
    m_idleTimer.setSingleShot(true);
    connect(&m_loginTimer, &QTimer::timeout, this, &ChatSession::timedOut);
    // With an idle time of 300000 ms and bytes last read 100000 ms ago, left is 200000 and the
    // timer runs again for just that long.
    connect(&m_idleTimer, &QTimer::timeout, this, [this] {
        const qint64 since = ChatIoLoop::nowMs() - m_shared->lastReadMs.load();
        const qint64 left = m_idleTimeoutMs - since;
        if (left > 0)
            m_idleTimer.start(int(left));
        else
            timedOut();
    });
    // Silence is measured from here until the first read.
    m_shared->lastReadMs = ChatIoLoop::nowMs();
    m_loginTimer.start(loginTimeoutMs);
    m_idleTimer.start(idleTimeoutMs);
}

ChatSession::~ChatSession() = default;

void ChatSession::setLogin(const QString &account, const QString &realName) {
    m_account = account;
    m_realName = realName;
    // An empty account leaves the log-in timer as it is.
    if (!account.isEmpty())
        m_loginTimer.stop();
}

void ChatSession::write(const QByteArray &frame) {
    if (m_closed)
        return;
    // Counted before the hand-over, so the loop cannot take off bytes not yet added.
    m_shared->pendingBytes.fetch_add(frame.size(), std::memory_order_relaxed);
    m_loop.send(m_id, frame);
}

qint64 ChatSession::pendingBytes() const {
    return m_shared->pendingBytes.load(std::memory_order_relaxed);
}

void ChatSession::disconnectFromPeer() {
    if (m_closed)
        return;
    m_loop.close(m_id);
    end();
}

void ChatSession::peerClosed() {
    if (!m_closed)
        end();
}

// m_closed is set before the signal, so a slot that writes or disconnects again does nothing.
void ChatSession::end() {
    m_closed = true;
    m_loginTimer.stop();
    m_idleTimer.stop();
    emit closed(this);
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
