#include "ChatPeer.h"

#include "net/socket/ClientTcpSocket.h"

ChatPeer::ChatPeer(const QString &account, const QString &realname)
    : m_account(account), m_realname(realname) {}

ChatPeer::~ChatPeer() = default;

void ChatPeer::connectTo(const QString &host, quint16 port) {
    m_client = std::make_unique<ClientTcpSocket>(this);
    m_client->connect(host, port);
}

void ChatPeer::processConnected() {
    m_client->sendArray({1, m_account, m_realname});
}

void ChatPeer::processServerCMD(const QVariant &cmd) {
    const QVariantMap object = cmd.toMap();
    QVariantList records;
    if (object.value(QStringLiteral("ActionCode")).toInt() == 1)
        records = object.value(QStringLiteral("Body")).toList();
    else if (object.value(QStringLiteral("CommandName")) == QStringLiteral("COMMAND_MESSAGE"))
        records = {object.value(QStringLiteral("Body"))};
    for (const QVariant &record : records) {
        m_received << record.toMap();
        emit messageReceived(record.toMap());
    }
}

void ChatPeer::sendMessage(const QString &text, const QString &receivers, int group) {
    m_client->sendArray({2, 1, text, receivers, group, QString(), QString()});
}
