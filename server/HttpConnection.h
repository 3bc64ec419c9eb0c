#pragma once

#include "HttpParser.h"

#include <QHostAddress>
#include <QObject>
#include <QTimer>

class HttpAnswer;
class HttpService;
class QTcpSocket;

// One HTTP connection: reads its requests one after another and writes each answer before it
// reads on. Keeps the connection for the next request unless the client or the answer says
// otherwise, and closes it after idleMs without traffic. A client that does not read its
// answers is not read from either, so nothing it sends piles up.
class HttpConnection : public QObject {
    Q_OBJECT
public:
    // Bytes read from the socket at a time, and the most held by the socket's read buffer.
    static constexpr qint64 kReadChunk = 64 * 1024;
    // Answers waiting to be sent beyond which no further request is read.
    static constexpr qint64 kMaxUnsent = 4 * 1024 * 1024;
    // Of a refused body, this much is read and dropped so that the client sees the answer;
    // the connection is closed after it.
    static constexpr qint64 kMaxDrain = 16 * 1024 * 1024;

    // Takes over the socket.
    HttpConnection(QTcpSocket *socket, HttpService &service, int idleMs, QObject *parent = nullptr);
    ~HttpConnection() override;

    QHostAddress peerAddress() const { return m_peer; }
    void abort();

signals:
    // The connection is gone; emitted once.
    void closed(HttpConnection *connection);

private:
    void readPending();
    void process();
    void send(const HttpAnswer &answer, bool keepAlive, bool withBody);
    void closeWhenDrained();
    void finish();

    QTcpSocket *m_socket;
    HttpService &m_service;
    HttpParser m_parser;
    QTimer m_idle;
    QHostAddress m_peer;
    qint64 m_drain = 0;
    bool m_closing = false;
    bool m_finished = false;
};
