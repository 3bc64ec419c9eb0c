#pragma once

#include <QString>
#include <QVariant>

class ClientTcpSocket;

// What a ClientTcpSocket hands its events to: the chat logic implements it.
class IProcessCMD {
public:
    virtual ~IProcessCMD() = default;
    // One decoded server frame.
    virtual void processServerCMD(const QVariant &cmd) = 0;
    // The server closed the connection.
    virtual void processClosed() = 0;
    virtual void processConnected() = 0;
    // "ioError", "securityError" or "decode_error".
    virtual void processError(const QString &type) = 0;
    // A command line was written.
    virtual void processSending() = 0;
    // Once, when a client is built with this processor.
    virtual void setClientSocket(ClientTcpSocket *client) = 0;
};
