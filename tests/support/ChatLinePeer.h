#pragma once

#include "protocol/FrameReader.h"

#include <QObject>
#include <QTcpSocket>
#include <QVariantList>

// A second chat user on a plain socket, independent of the application's chat classes:
// writes command lines, collects the frames it gets and acknowledges the messages among them
// unless told not to (a client of the first protocol never does).
class ChatLinePeer : public QObject {
    Q_OBJECT

public:
    ChatLinePeer() = default;

    // Connects and sends the log-in with the account's session token; true once the
    // connection is open.
    bool logIn(quint16 port, const QString &account, const QString &token);
    void send(const QVariantList &params);
    bool isConnected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    // The message records received so far, kept lists included, in order.
    QVariantList messages() const;
    QStringList contents() const;

    QVariantList frames;
    bool acknowledges = true;

private:
    QTcpSocket m_socket;
    protocol::FrameReader m_reader;
};
