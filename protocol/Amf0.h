#pragma once

#include "protocol/Amf0Decoder.h"
#include "protocol/Amf0Encoder.h"
#include "protocol/Limits.h"
#include "protocol/Result.h"

// One-call AMF0 helpers; see Amf0Decoder / Amf0Encoder for the type mapping.
namespace protocol::amf0 {

enum Marker : quint8 {
    Number = 0x00,
    Boolean = 0x01,
    String = 0x02,
    Object = 0x03,
    MovieClip = 0x04,
    Null = 0x05,
    Undefined = 0x06,
    Reference = 0x07,
    EcmaArray = 0x08,
    ObjectEnd = 0x09,
    StrictArray = 0x0A,
    Date = 0x0B,
    LongString = 0x0C,
    Unsupported = 0x0D,
    RecordSet = 0x0E,
    XmlDocument = 0x0F,
    TypedObject = 0x10,
    AvmPlus = 0x11,
};

QByteArray encode(const QVariant &value);
// Exactly one value filling all of data.
Result<QVariant> decode(QByteArrayView data, const DecodeLimits &limits = {});
// The flat form of decode, read in place through Amf3Document::root() (AMF0 types take the
// AMF3 kinds that give the same QVariant). The document keeps data. Same checks and errors.
Result<Amf3Document> decodeDocument(const QByteArray &data, const DecodeLimits &limits = {});

} // namespace protocol::amf0
