#include "ChatSocket.h"

#include "ChatCommand.h"
#include "ChatEvents.h"
#include "ChatOutbox.h"
#include "SocketAliveManager.h"
#include "socket/ClientTcpSocket.h"

#include "shell/AppContext.h"
#include "shell/Debug.h"

#include <QSet>
#include <memory>

namespace {

struct ChatSocketState {
    std::unique_ptr<ChatCommand> command;
    std::unique_ptr<ClientTcpSocket> client;
    // Outbox entries written to the current client and not yet answered.
    QSet<QString> underWay;
    bool down = false; // lost while the keeper runs (isDown)
};

ChatSocketState &state() {
    return AppContext::get<ChatSocketState>();
}

// The command as it goes out: entries kept by an earlier version have no guid yet.
QVariantList withGuid(const ChatOutbox::Entry &entry) {
    QVariantList params = entry.params;
    if (params.size() == ChatOutbox::MessageFields)
        params.append(entry.id);
    return params;
}

} // namespace

void ChatSocket::connect(const QString &uri, quint16 port) {
    ChatSocketState &s = state();
    if (!s.command)
        s.command = std::make_unique<ChatCommand>();
    if (s.client) {
        // The old client may be the one whose event brought us here.
        ClientTcpSocket *old = s.client.release();
        old->disconnect();
        old->close();
        old->deleteLater();
    }
    s.underWay.clear();
    s.client = std::make_unique<ClientTcpSocket>(s.command.get());
    s.client->connect(uri, port);
}

void ChatSocket::send(const QVariantList &list, const QStringList &guids) {
    ChatSocketState &s = state();
    if (list.isEmpty())
        return;
    if (list.first().toInt() != CommandMessage) {
        if (s.client)
            s.client->sendArray(list);
        return;
    }
    ChatOutbox::add(list, guids);
    if (connected()) {
        sendOutbox();
        return;
    }
    Debug::out(QStringLiteral("chat message kept until the connection is back"));
    for (const QString &guid : guids)
        emit ChatEvents::instance().messageQueued(guid);
}

bool ChatSocket::isDown() {
    return state().down;
}

void ChatSocket::setDown(bool down) {
    ChatSocketState &s = state();
    if (s.down == down)
        return;
    s.down = down;
    emit ChatEvents::instance().connectionChanged(down);
}

bool ChatSocket::connected() {
    const ChatSocketState &s = state();
    return s.client && s.client->connected();
}

void ChatSocket::close() {
    ChatSocketState &s = state();
    if (!s.client)
        return;
    if (s.client->connecting()) {
        // The attempt would log the previous user in; the keeper may try again at once.
        s.client->close();
        SocketAliveManager::setConnecting(false);
    } else if (s.client->connected()) {
        s.client->close();
    }
    s.underWay.clear();
    // Closed on purpose (the login screen): nobody is waiting for it to come back.
    setDown(false);
}

void ChatSocket::answered(const QString &guid, bool stored) {
    state().underWay.remove(guid);
    const ChatOutbox::Entry entry = ChatOutbox::remove(guid);
    if (entry.id.isEmpty())
        return; // answered before, on an earlier connection
    for (const QString &own : entry.guids) {
        if (stored)
            emit ChatEvents::instance().messageSent(own);
        else
            emit ChatEvents::instance().messageRefused(own);
    }
}

bool ChatSocket::isPending(const QString &guid) {
    return ChatOutbox::isPending(guid);
}

void ChatSocket::sendOutbox() {
    ChatSocketState &s = state();
    for (const ChatOutbox::Entry &entry : ChatOutbox::entries()) {
        if (!connected())
            return;
        if (s.underWay.contains(entry.id))
            continue;
        s.underWay.insert(entry.id);
        s.client->sendArray(withGuid(entry));
    }
}

ClientTcpSocket *ChatSocket::client() {
    return state().client.get();
}

ChatCommand *ChatSocket::command() {
    return state().command.get();
}
