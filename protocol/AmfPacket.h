#pragma once

#include "protocol/Limits.h"
#include "protocol/Result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QVariant>

namespace protocol {

// The AMF remoting envelope ("AMF packet"), as posted to and
// answered by an AMF gateway. Content type "application/x-amf".
struct AmfHeader {
    QString name;
    bool mustUnderstand = false;
    QVariant value;
};

struct AmfMessage {
    QString targetUri;   // request: "Service.Say"; answer: "/1/onResult" or "/1/onStatus"
    QString responseUri; // request: "/1" (the call's id); answer: "null" by custom
    QVariant body;       // request: the argument list (QVariantList); answer: the result
};

struct AmfPacket {
    quint16 version = 3; // 3 when the values are AMF3 (object encoding 3), else 0
    QList<AmfHeader> headers;
    QList<AmfMessage> messages;
};

// Writes the packet with exact header and body lengths. Each header and body starts fresh
// reference tables. With version 3 every value goes out in AMF3 behind the switch marker:
// a QVariantList body is an AMF0 strict array whose elements are AMF3 values (what Flash's
// NetConnection.call sends for the arguments), any other body or header value one AMF3
// value. With version 0 everything is plain AMF0.
QByteArray encodeAmfPacket(const AmfPacket &packet);

// Reads a packet from hostile bytes. Header and body lengths of 0xFFFFFFFF mean "unknown";
// a known length must lie within the data, and the value must fit inside it (bytes left
// inside a length are skipped). Bytes after the last message are an error.
Result<AmfPacket> decodeAmfPacket(QByteArrayView data, const DecodeLimits &limits = {});

} // namespace protocol
