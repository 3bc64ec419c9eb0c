/*
 * Gives an event's content as a QVariant or as JSON text, taken from frame for "received" and from
 * data otherwise.
 */
#include "TcpSocketEvent.h"

#include <QJsonDocument>
#include <QJsonObject>

QVariant TcpSocketEvent::value() const {
    return type == RECEIVED ? frame.toVariant() : data;
}

QString TcpSocketEvent::toJson() const {
    QJsonObject json{{QStringLiteral("type"), type}};
    // Without valid data the key is left out: {"type":"close"}.
    if (type == RECEIVED)
        json.insert(QStringLiteral("data"), frame.root().toJsonValue());
    else if (data.isValid())
        json.insert(QStringLiteral("data"), QJsonValue::fromVariant(data));
    return QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact));
}
