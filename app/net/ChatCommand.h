#pragma once

#include "socket/IProcessCMD.h"

#include <QJsonObject>
#include <QString>
#include <QVariant>

// The chat connection's command processor: logs in on every connection, sends the waiting
// messages after it, and files what the server pushes into the chat history.
class ChatCommand : public IProcessCMD {
public:
    static inline const QString COMMAND_MESSAGE = QStringLiteral("COMMAND_MESSAGE");
    static constexpr int ActionMessageList = 1;

    void processServerCMD(const QVariant &cmd) override;
    void processClosed() override {}
    void processConnected() override;
    void processError(const QString &type) override;
    void processSending() override {}
    void setClientSocket(ClientTcpSocket *) override {}

    // Adds a received record to its conversation and returns the guid it got.
    static QString fileRecord(const QJsonObject &record);
};
