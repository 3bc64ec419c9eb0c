#pragma once

#include "protocol/CommandLineReader.h"

#include <QObject>
#include <QString>
#include <QVariantList>

class QTcpSocket;

// One chat connection: cuts its bytes into command lines and writes frames back. Who is
// logged in on it is set by the server, never taken from what the client claims.
class ChatSession : public QObject {
    Q_OBJECT
public:
    ChatSession(QTcpSocket *socket, qsizetype maxLineBytes, QObject *parent = nullptr);
    ~ChatSession() override;

    const QString &account() const { return m_account; }
    const QString &realName() const { return m_realName; }
    bool isLoggedIn() const { return !m_account.isEmpty(); }
    void setLogin(const QString &account, const QString &realName);

    void write(const QByteArray &frame);
    // Bytes written but not yet taken by the peer.
    qint64 pendingBytes() const;
    void disconnectFromPeer();
    QString peer() const;

signals:
    void commandReceived(ChatSession *session, const QVariantList &params);
    void lineRejected(ChatSession *session, const QString &error);
    void closed(ChatSession *session);

private:
    void readPending();

    QTcpSocket *m_socket;
    protocol::CommandLineReader m_reader;
    QString m_account;
    QString m_realName;
    bool m_closed = false;
};
