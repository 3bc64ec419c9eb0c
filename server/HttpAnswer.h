#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

// One HTTP response: status, headers and body. The connection adds the framing headers
// (Content-Length, Connection) when it writes it.
class HttpAnswer {
public:
    explicit HttpAnswer(int status = 200, QByteArray body = {},
                        QByteArray contentType = "text/plain; charset=utf-8");

    static HttpAnswer json(const QJsonObject &reply, int status = 200);
    // A reply already serialised as compact JSON.
    static HttpAnswer jsonText(QByteArray reply, int status = 200);
    static HttpAnswer text(int status, const QString &text);

    HttpAnswer &setHeader(const QByteArray &name, const QByteArray &value);

    int status() const { return m_status; }
    const QByteArray &body() const { return m_body; }
    QByteArray header(const QByteArray &name) const;

    // The bytes on the wire; without the body for HEAD requests (its length still given).
    QByteArray serialize(bool keepAlive, bool withBody = true) const;
    static QByteArray reasonPhrase(int status);

private:
    int m_status;
    QByteArray m_body;
    QList<QPair<QByteArray, QByteArray>> m_headers;
};
