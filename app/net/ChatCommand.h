#pragma once

#include "socket/IProcessCMD.h"

#include "protocol/ChatCodes.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariant>

// The chat connection's command processor: logs in on every connection, sends the waiting
// messages after it, files what the server pushes into the chat history (each MsgId once) and
// acknowledges it, and empties the outbox as the server answers.
class ChatCommand : public IProcessCMD {
public:
    static inline const QString COMMAND_MESSAGE = QString(protocol::chat::CommandNameMessage);
    static constexpr int ActionMessageList = protocol::chat::ActionMessageList;
    // MsgIds one acknowledgement carries at most.
    static constexpr int AcknowledgeBatch = 1000;

    void processServerCMD(const QVariant &cmd) override;
    void processServerFrame(const protocol::Amf3Value &frame) override;
    void processClosed() override;
    void processConnected() override;
    void processError(const QString &type) override;
    void processSending() override {}
    void setClientSocket(ClientTcpSocket *) override {}

private:
    // Both forms of a server object: QVariant, or the frame read in place.
    template <typename Value> static void handle(const Value &object);
    // Files the records, tells the screens, and acknowledges every MsgId among them, those
    // filed before included: the server keeps a copy until it hears so.
    static void receive(const QList<QJsonObject> &records);
};
