#pragma once

#include "TcpSocketEvent.h"

#include "protocol/FrameReader.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantList>

class QTcpSocket;

// One TCP connection to the chat server: writes command lines, cuts the incoming bytes into
// length-prefixed AMF3 frames and reports everything as TcpSocketEvents.
//
// A connection attempt always ends in exactly one of "connect", "ioError" (refused,
// unreachable, or no answer within connectTimeout()) or "securityError". A frame length
// below 0 or above 16 MiB leaves no way to find the next frame: it is reported as
// "decode_error" and the connection is closed, so that the keeper opens a fresh one.
class TcpSocket : public QObject {
    Q_OBJECT

public:
    static constexpr quint16 DefaultPort = 843;
    static constexpr int DefaultConnectTimeoutMs = 10000;

    explicit TcpSocket(const QString &host, quint16 port = DefaultPort, QObject *parent = nullptr);
    ~TcpSocket() override;

    const QString &host() const { return m_host; }
    quint16 port() const { return m_port; }

    // Starts connecting; the outcome comes later as an event.
    void connect();
    // Closes an open connection, or abandons an attempt in progress; raises nothing.
    void close();
    bool connected() const { return m_state == State::Connected; }
    // True while an attempt is in progress.
    bool connecting() const { return m_state == State::Connecting; }

    void setHeader(const QVariant &value);
    // Writes one command line and raises "sending". Nothing when not connected. A non-empty
    // tag comes back through lineWritten() once the whole line has left for the network.
    void send(const QVariantList &params, const QString &tag = {});

    // Body length of the frame being read and whether its prefix has been taken.
    qint32 frameLength() const { return m_reader.frameLength(); }
    bool lengthRead() const { return m_reader.lengthPending(); }

    // How long an attempt may take; the application object keeps one value for all sockets.
    static void setConnectTimeout(int msecs);
    static int connectTimeout();

signals:
    void event(const TcpSocketEvent &event);
    void lineWritten(const QString &tag);

private:
    enum class State { Idle, Connecting, Connected, Closed };

    void raise(const QString &type, const QVariant &data = {});
    void raise(TcpSocketEvent &&event);
    void onConnected();
    void onDisconnected();
    void onError(int socketError);
    void onReadyRead();
    void onBytesWritten(qint64 bytes);
    void onConnectTimeout();
    // Drops the connection without an event and forgets unfinished writes.
    void drop();

    struct PendingLine {
        qint64 end; // offset in the written stream just past the line
        QString tag;
    };

    QString m_host;
    quint16 m_port;
    QTcpSocket *m_socket;
    QTimer m_connectTimer;
    State m_state = State::Idle;
    QVariantList m_headers;
    protocol::FrameReader m_reader;
    qint64 m_queued = 0;  // bytes handed to the socket on this connection
    qint64 m_written = 0; // of which the socket reported written
    QList<PendingLine> m_pending;
};
