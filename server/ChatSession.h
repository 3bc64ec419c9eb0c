#pragma once

#include "ChatIoLoop.h"

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

// One chat connection as the chat logic sees it: who is logged in on it (set by the server,
// never taken from what the client claims), its frames out and its end. Its socket is served
// by an I/O loop (ChatIoLoop), which reads and decodes its lines and writes what write() hands
// over. A connection that has not logged in within the log-in time, or sends nothing for the
// idle time, is closed.
class ChatSession : public QObject {
    Q_OBJECT
public:
    ChatSession(quint64 id, ChatIoLoop &loop, std::shared_ptr<ChatIoLoop::Shared> shared,
                const QHostAddress &peerAddress, quint16 peerPort, int loginTimeoutMs,
                int idleTimeoutMs, QObject *parent = nullptr);
    ~ChatSession() override;

    quint64 id() const { return m_id; }
    const QString &account() const { return m_account; }
    const QString &realName() const { return m_realName; }
    bool isLoggedIn() const { return !m_account.isEmpty(); }
    void setLogin(const QString &account, const QString &realName);

    void write(const QByteArray &frame);
    // Bytes written and not yet taken by the kernel.
    qint64 pendingBytes() const;
    void disconnectFromPeer();
    // The I/O loop closed the connection (the peer went, or broke the rules of reading).
    void peerClosed();
    bool isClosed() const { return m_closed; }
    // Address and port of the peer, as they were when it connected.
    QString peer() const { return m_peer; }
    const QHostAddress &peerAddress() const { return m_peerAddress; }

    // Input this connection sent that was not acted on. The first reason is logged; the rest
    // only counted, so that a flood of bad lines cannot flood the log.
    void complain(const QString &reason);
    int unloggedComplaints() const { return m_complaints > 0 ? m_complaints - 1 : 0; }

signals:
    void closed(ChatSession *session);

private:
    void timedOut();
    void end();

    quint64 m_id;
    ChatIoLoop &m_loop;
    std::shared_ptr<ChatIoLoop::Shared> m_shared;
    QString m_account;
    QString m_realName;
    QString m_peer;
    QHostAddress m_peerAddress;
    QTimer m_loginTimer;
    // Not restarted on every read (restarting a timer costs a search through all of them): it
    // looks at when bytes last came when it fires.
    QTimer m_idleTimer;
    int m_idleTimeoutMs;
    int m_complaints = 0;
    bool m_closed = false;
};
