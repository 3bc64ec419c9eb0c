#include "TcpSocketEvent.h"

#include <QJsonDocument>
#include <QJsonObject>

QString TcpSocketEvent::toJson() const {
    QJsonObject json{{QStringLiteral("type"), type}};
    if (data.isValid())
        json.insert(QStringLiteral("data"), QJsonValue::fromVariant(data));
    return QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact));
}
