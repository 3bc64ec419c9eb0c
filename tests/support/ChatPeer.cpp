/*
 * Plays a chat user over one socket, which reports back to this object. When the connection is up
 * the log-in goes out, and each command from the server is searched for message records, which are
 * stored, announced by signal and acknowledged. The token must be set before connecting, and
 * connectTo() must come before any send.
 */
#include "ChatPeer.h"

#include "net/socket/ClientTcpSocket.h"

ChatPeer::ChatPeer(const QString &account, const QString &realname)
    : m_account(account), m_realname(realname) {}

ChatPeer::~ChatPeer() = default;

void ChatPeer::connectTo(const QString &host, quint16 port) {
    m_client = std::make_unique<ClientTcpSocket>(this);
    m_client->connect(host, port);
}

bool ChatPeer::connected() const {
    return m_client && m_client->connected();
}

QStringList ChatPeer::contents() const {
    QStringList out;
    for (const QVariantMap &record : m_received)
        out << record.value(QStringLiteral("Content")).toString();
    return out;
}

void ChatPeer::send(const QVariantList &command) {
    m_client->sendArray(command);
}

void ChatPeer::processConnected() {
    m_client->sendArray({1, m_account, m_realname, m_token});
}

// Action code 1 brings a list of records in Body and COMMAND_MESSAGE a single one, wrapped in a
// list so that both take the same loop.
void ChatPeer::processServerCMD(const QVariant &cmd) {
    const QVariantMap object = cmd.toMap();
    QVariantList records;
    if (object.value(QStringLiteral("ActionCode")).toInt() == 1)
        records = object.value(QStringLiteral("Body")).toList();
    else if (object.value(QStringLiteral("CommandName")) == QStringLiteral("COMMAND_MESSAGE"))
        records = {object.value(QStringLiteral("Body"))};
    QVariantList ack{3};
    for (const QVariant &record : records) {
        if (record.toMap().contains(QStringLiteral("MsgId")))
            ack.append(record.toMap().value(QStringLiteral("MsgId")));
        m_received << record.toMap();
        emit messageReceived(record.toMap());
    }
    // The list starts with the command number 3, so a size of 1 means that no record had a MsgId.
    if (ack.size() > 1)
        m_client->sendArray(ack);
}

void ChatPeer::sendMessage(const QString &text, const QString &receivers, int group) {
    send({2, 1, text, receivers, group, QString(), QString()});
}
