#pragma once

#include "protocol/CommandLineReader.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantList>

class QTcpSocket;

// One chat connection: cuts its bytes into command lines and writes frames back. Who is
// logged in on it is set by the server, never taken from what the client claims. A connection
// that has not logged in within the log-in time, or sends nothing for the idle time, is
// closed (idle()).
class ChatSession : public QObject {
    Q_OBJECT
public:
    ChatSession(QTcpSocket *socket, qsizetype maxLineBytes, int loginTimeoutMs, int idleTimeoutMs,
                QObject *parent = nullptr);
    ~ChatSession() override;

    const QString &account() const { return m_account; }
    const QString &realName() const { return m_realName; }
    bool isLoggedIn() const { return !m_account.isEmpty(); }
    void setLogin(const QString &account, const QString &realName);

    void write(const QByteArray &frame);
    // Bytes written but not yet taken by the peer.
    qint64 pendingBytes() const;
    void disconnectFromPeer();
    // Address and port of the peer, as they were when it connected.
    QString peer() const { return m_peer; }
    const QHostAddress &peerAddress() const { return m_peerAddress; }

    // Input this connection sent that was not acted on. The first reason is logged; the rest
    // only counted, so that a flood of bad lines cannot flood the log.
    void complain(const QString &reason);
    int unloggedComplaints() const { return m_complaints > 0 ? m_complaints - 1 : 0; }

signals:
    void commandReceived(ChatSession *session, const QVariantList &params);
    void lineRejected(ChatSession *session, const QString &error);
    void closed(ChatSession *session);

private:
    void readPending();
    void timedOut();

    QTcpSocket *m_socket;
    protocol::CommandLineReader m_reader;
    QString m_account;
    QString m_realName;
    QString m_peer;
    QHostAddress m_peerAddress;
    QTimer m_loginTimer;
    QTimer m_idleTimer;
    // Since the last bytes read: the idle timer is not restarted on every read (restarting a
    // timer costs a search through all of them), it looks at this when it fires.
    QElapsedTimer m_sinceRead;
    int m_idleTimeoutMs;
    int m_complaints = 0;
    bool m_closed = false;
};
