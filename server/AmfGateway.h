#pragma once

#include "DeviceRegistry.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

// The AMF remoting gateway behind "POST AMF.aspx": one service whose method Say takes two
// zlib-compressed AMF3 lists (headers, then the action name and its arguments, every element
// Base64 text). Action "1" registers a device's push token with its clock-in cards.
class AmfGateway {
public:
    static inline const QString kService = QStringLiteral("Quarn.Engine.Game.AMF.AmfHandler");
    static constexpr qsizetype kMaxListBytes = 1024 * 1024;

    // db is the connection the device tokens are kept on.
    explicit AmfGateway(QSqlDatabase db);

    // The AMF answer to a posted request body; empty when the body is no AMF packet at all,
    // so there is no call to answer (the route then says 400).
    QByteArray handle(const QByteArray &body);

    DeviceRegistry &registry() { return m_registry; }

private:
    struct Outcome {
        bool fault = false;
        QVariant value;
    };
    Outcome call(const QString &target, const QVariant &arguments);
    Outcome registerToken(const QStringList &params);

    DeviceRegistry m_registry;
};
