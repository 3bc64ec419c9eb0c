#pragma once

#include "protocol/Amf3Decoder.h"
#include "protocol/Amf3Document.h"
#include "protocol/Amf3Encoder.h"
#include "protocol/Limits.h"
#include "protocol/Result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QVariant>

// One-call AMF3 helpers; see Amf3Decoder / Amf3Encoder for the type mapping.
namespace protocol::amf3 {

enum Marker : quint8 {
    Undefined = 0x00,
    Null = 0x01,
    False = 0x02,
    True = 0x03,
    Integer = 0x04,
    Double = 0x05,
    String = 0x06,
    XmlDocument = 0x07,
    Date = 0x08,
    Array = 0x09,
    Object = 0x0A,
    Xml = 0x0B,
    ByteArray = 0x0C,
    VectorInt = 0x0D,
    VectorUint = 0x0E,
    VectorDouble = 0x0F,
    VectorObject = 0x10,
    Dictionary = 0x11,
};

inline constexpr qint32 kIntMin = -(1 << 28);    // smallest AMF3 integer
inline constexpr qint32 kIntMax = (1 << 28) - 1; // largest AMF3 integer

// One value with fresh reference tables.
QByteArray encode(const QVariant &value);

// Decodes exactly one value filling all of data; bytes after it are an error.
Result<QVariant> decode(QByteArrayView data, const DecodeLimits &limits = {});

struct Prefix {
    QVariant value;
    qsizetype consumed = 0; // bytes the value took; the rest of data is not looked at
};
// Decodes one value at the start of data and ignores what follows (frame bodies).
Result<Prefix> decodePrefix(QByteArrayView data, const DecodeLimits &limits = {});

// The flat form of decode: one value filling all of data, read in place through
// Amf3Document::root() without building a QVariant tree. The document keeps data (shared, not
// copied). Same checks and errors as decode.
Result<Amf3Document> decodeDocument(const QByteArray &data, const DecodeLimits &limits = {});
// One value at the start of data; Amf3Document::consumed() tells how many bytes it took.
Result<Amf3Document> decodeDocumentPrefix(const QByteArray &data, const DecodeLimits &limits = {});

// How the decoder tells undefined from null (both become JSON null).
inline bool isUndefined(const QVariant &v) {
    return !v.isValid();
}
inline bool isNull(const QVariant &v) {
    return v.metaType() == QMetaType::fromType<std::nullptr_t>();
}

} // namespace protocol::amf3
