#pragma once

#include "protocol/Amf3Document.h"

#include <QMetaType>
#include <QString>
#include <QVariant>

// What a TcpSocket reports: a kind and, for "sending" and "received", a value.
struct TcpSocketEvent {
    static inline const QString CONNECT = QStringLiteral("connect");
    static inline const QString CLOSE = QStringLiteral("close");
    static inline const QString IO_ERROR = QStringLiteral("ioError");
    static inline const QString SECURITY_ERROR = QStringLiteral("securityError");
    static inline const QString SENDING = QStringLiteral("sending");
    static inline const QString RECEIVED = QStringLiteral("received");
    static inline const QString DECODE_ERROR = QStringLiteral("decode_error");

    QString type;
    QVariant data;                // "sending": the parameter list
    protocol::Amf3Document frame; // "received": the decoded object, read in place

    // "received": the decoded object as QVariant (built on each call); otherwise data.
    QVariant value() const;
    // The event as JSON text, for the debug output.
    QString toJson() const;
};

Q_DECLARE_METATYPE(TcpSocketEvent)
