#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>
#include <QString>

// One HTTP request as the parser read it.
struct HttpMessage {
    QByteArray method;    // as sent: "GET", "POST", ...
    QByteArray target;    // as sent: "/App/login?x=1"
    QString path;         // decoded, repeated slashes made one: "/App/login"
    QByteArray query;     // as sent, without the "?"
    int minorVersion = 1; // HTTP/1.0 or HTTP/1.1
    QList<QPair<QByteArray, QByteArray>> headers; // names in lower case, values trimmed
    qint64 contentLength = 0;
    QByteArray body;

    // The first value of a header (name in lower case), or an empty text.
    QByteArray header(QByteArrayView name) const {
        for (const auto &[key, value] : headers) {
            if (key == name)
                return value;
        }
        return {};
    }

    // HTTP/1.1 keeps the connection unless the client says "close"; HTTP/1.0 closes it
    // unless the client asks to keep it.
    bool keepAlive() const {
        const QByteArray connection = header("connection").toLower();
        const auto says = [&](const char *token) {
            for (const QByteArray &part : connection.split(',')) {
                if (part.trimmed() == token)
                    return true;
            }
            return false;
        };
        if (minorVersion == 0)
            return says("keep-alive");
        return !says("close");
    }
};
