#pragma once

#include "protocol/ChatCodes.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

class ChatCommand;
class ClientTcpSocket;

// The chat connection of the application: one ClientTcpSocket at a time, with ChatCommand as
// its processor. Everything else connects, sends and closes through here.
//
// Message commands (code 2) carry a guid as their last element and wait in the ChatOutbox
// until the server answers that it has stored them (or refused them): they go out at once
// when connected, and again, in order, right after the log-in of every new connection until
// then. Meanwhile an own message is pending (isPending(guid)); ChatEvents reports
// messageQueued, messageSent and messageRefused.
class ChatSocket {
public:
    static constexpr int CommandLogin = protocol::chat::CommandLogIn;
    static constexpr int CommandMessage = protocol::chat::CommandMessage;
    static constexpr int CommandAcknowledge = protocol::chat::CommandAcknowledge;

    // A new client (the command processor is made on first use) starts connecting.
    static void connect(const QString &uri, quint16 port);
    // Sends one command. guids: the stored own records a message command stands for; the
    // first is the guid the command carries.
    static void send(const QVariantList &list, const QStringList &guids = {});
    // The server's answer to a message command, by the guid it carried: stored (true) or
    // refused. Either way it leaves the outbox.
    static void answered(const QString &guid, bool stored);
    static bool connected();
    // Lost and not logged in again yet, while the keeper tries (the screens' strip). False
    // during the first attempt of a session, so that a login shows no strip.
    static bool isDown();
    static void setDown(bool down);
    // Closes the connection, or gives up an attempt still in progress, so that nothing
    // connects for a user who has just logged out.
    static void close();

    // The own record's message command has not yet been answered by the server.
    static bool isPending(const QString &guid);
    // Writes every outbox entry not yet written on the current connection, in order.
    static void sendOutbox();

    static ClientTcpSocket *client();
    static ChatCommand *command();
};
