/*
 * Holds an HTTP answer as status, header list and body, and turns it into the bytes to send. The
 * factories json(), jsonText() and text() fill in the common kinds, and setHeader() can adjust the
 * result before serialize() writes it out. Content-Length and Connection are written by
 * serialize() itself, not taken from the header list.
 */
#include "HttpAnswer.h"

#include <QJsonDocument>

HttpAnswer::HttpAnswer(int status, QByteArray body, QByteArray contentType)
    : m_status(status), m_body(std::move(body)) {
    // An empty type means no Content-Type header at all.
    if (!contentType.isEmpty())
        m_headers.append({QByteArrayLiteral("Content-Type"), contentType});
}

HttpAnswer HttpAnswer::json(const QJsonObject &reply, int status) {
    return jsonText(QJsonDocument(reply).toJson(QJsonDocument::Compact), status);
}

HttpAnswer HttpAnswer::jsonText(QByteArray reply, int status) {
    HttpAnswer answer(status, std::move(reply), "application/json; charset=utf-8");
    // Tells clients and proxies not to keep a copy of the reply.
    answer.setHeader("Cache-Control", "no-store");
    return answer;
}

HttpAnswer HttpAnswer::text(int status, const QString &text) {
    return HttpAnswer(status, text.toUtf8());
}

// Names match without regard to case. A repeated name replaces the value but keeps the first
// spelling and position; the returned reference allows chaining.
HttpAnswer &HttpAnswer::setHeader(const QByteArray &name, const QByteArray &value) {
    for (auto &[key, old] : m_headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            old = value;
            return *this;
        }
    }
    m_headers.append({name, value});
    return *this;
}

// An absent header and one with an empty value both give an empty result.
QByteArray HttpAnswer::header(const QByteArray &name) const {
    for (const auto &[key, value] : m_headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QByteArray HttpAnswer::serialize(bool keepAlive, bool withBody) const {
    QByteArray out;
    out.reserve(256 + (withBody ? m_body.size() : 0));
    out += "HTTP/1.1 " + QByteArray::number(m_status) + ' ' + reasonPhrase(m_status) + "\r\n";
    for (const auto &[name, value] : m_headers)
        out += name + ": " + value + "\r\n";
    // Gives the full body size even when withBody is false, as an answer to a HEAD request may.
    out += "Content-Length: " + QByteArray::number(m_body.size()) + "\r\n";
    out += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    out += "\r\n";
    if (withBody)
        out += m_body;
    return out;
}

QByteArray HttpAnswer::reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 413:
        return "Content Too Large";
    case 414:
        return "URI Too Long";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 503:
        return "Service Unavailable";
    case 505:
        return "HTTP Version Not Supported";
    // Keeps the status line complete for codes not listed here.
    default:
        return "Unknown";
    }
}
