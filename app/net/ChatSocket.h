#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

class ChatCommand;
class ClientTcpSocket;

// The chat connection of the application: one ClientTcpSocket at a time, with ChatCommand as
// its processor. Everything else connects, sends and closes through here.
//
// Message commands (code 2) are not dropped while the connection is down: they wait in the
// ChatOutbox and go out, in order, right after the log-in of the next connection. Until its
// line has been written, an own message is pending (isPending(guid)); ChatEvents reports
// messageQueued and messageSent.
class ChatSocket {
public:
    static constexpr int CommandLogin = 1;
    static constexpr int CommandMessage = 2;

    // A new client (the command processor is made on first use) starts connecting.
    static void connect(const QString &uri, quint16 port);
    // Sends one command. guids: the stored own records a message command stands for.
    static void send(const QVariantList &list, const QStringList &guids = {});
    static bool connected();
    // Closes the connection, or gives up an attempt still in progress, so that nothing
    // connects for a user who has just logged out.
    static void close();

    // The own record's message command is still waiting to be written.
    static bool isPending(const QString &guid);
    // Writes every outbox entry not yet under way on the current connection, in order.
    static void sendOutbox();

    static ClientTcpSocket *client();
    static ChatCommand *command();
};
