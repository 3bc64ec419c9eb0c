#pragma once

#include "protocol/Amf3Value.h"

#include <QString>
#include <QVariant>

class ClientTcpSocket;

// What a ClientTcpSocket hands its events to: the chat logic implements it.
class IProcessCMD {
public:
    virtual ~IProcessCMD() = default;
    // One decoded server frame.
    virtual void processServerCMD(const QVariant &cmd) = 0;
    // The same frame read in place, as the socket hands it over; valid during the call only.
    // Processors that read a few fields override this to skip the QVariant form.
    virtual void processServerFrame(const protocol::Amf3Value &frame) {
        processServerCMD(frame.toVariant());
    }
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
