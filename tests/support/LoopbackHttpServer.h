#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QUrlQuery>

// A minimal HTTP/1.1 server on a free loopback port for client tests: it records each
// request and answers with the body set in advance, or never (to try time-outs).
class LoopbackHttpServer : public QObject {
    Q_OBJECT

public:
    struct Request {
        QByteArray method;
        QByteArray path;                       // with the query
        QHash<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
        // The body as a decoded form: name -> value.
        QHash<QString, QString> form() const;
    };

    explicit LoopbackHttpServer(QObject *parent = nullptr);

    quint16 port() const { return m_server.serverPort(); }
    QString baseUrl() const;

    // What the next requests are answered with.
    void answer(int status, const QByteArray &body,
                const QByteArray &contentType = "application/json; charset=utf-8");
    void neverAnswer() { m_silent = true; }

    const QList<Request> &requests() const { return m_requests; }

signals:
    void requestReceived();

private:
    void onReadyRead(QTcpSocket *socket);

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<Request> m_requests;
    int m_status = 200;
    QByteArray m_body = "{}";
    QByteArray m_contentType = "application/json; charset=utf-8";
    bool m_silent = false;
};
