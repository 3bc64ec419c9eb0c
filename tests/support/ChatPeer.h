#pragma once

#include "net/socket/IProcessCMD.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <memory>

class ClientTcpSocket;

// A second chat user in the test's process: its own connection to the chat server, logged in
// on connect with its session token, keeping every message record pushed to it and
// acknowledging it.
class ChatPeer : public QObject, public IProcessCMD {
    Q_OBJECT
public:
    ChatPeer(const QString &account, const QString &realname);
    ~ChatPeer() override;

    const QString &account() const { return m_account; }
    // The session the log-in proves; the fixtures' connectPeer sets the account's own.
    void setToken(const QString &token) { m_token = token; }

    void connectTo(const QString &host, quint16 port);
    bool connected() const;
    const QList<QVariantMap> &received() const { return m_received; }
    // The Content of every record received, in order.
    QStringList contents() const;
    // Any command list, as it goes on the wire.
    void send(const QVariantList &command);
    // A text message (command 2) to the receivers, or into the group.
    void sendMessage(const QString &text, const QString &receivers = QStringLiteral("teacher1"),
                     int group = 0);

    void processServerCMD(const QVariant &cmd) override;
    void processClosed() override {}
    void processConnected() override;
    void processError(const QString &) override {}
    void processSending() override {}
    void setClientSocket(ClientTcpSocket *) override {}

signals:
    void messageReceived(const QVariantMap &record);

private:
    QString m_account;
    QString m_realname;
    QString m_token;
    std::unique_ptr<ClientTcpSocket> m_client;
    QList<QVariantMap> m_received;
};
