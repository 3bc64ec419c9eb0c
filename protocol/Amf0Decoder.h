#pragma once

#include "protocol/Amf3Decoder.h"
#include "protocol/Limits.h"
#include "protocol/Result.h"
#include "protocol/WireReader.h"

#include <QByteArrayView>
#include <QVariant>

#include <memory>

namespace protocol {

// Decodes AMF0 values from hostile bytes, enough for remoting packets.
//   number -> double        boolean -> bool         string, long string -> QString
//   object, typed object, ECMA array -> QVariantMap (class name not kept)
//   null -> QVariant::fromValue(nullptr)            undefined, unsupported -> QVariant()
//   reference -> the referred value (a reference to a value still being decoded is an error)
//   strict array -> QVariantList                    date -> QDateTime (UTC; zone ignored)
//   XML document -> QString
//   avmplus (0x11) -> the AMF3 value that follows, decoded with an AMF3 context that is kept
//       until resetTables (one per remoting header or body, as BlazeDS does)
//   movie clip, record set, object end out of place, unknown markers -> error
class Amf0Decoder {
public:
    explicit Amf0Decoder(QByteArrayView data, DecodeLimits limits = {});

    Result<QVariant> read();

    qsizetype position() const { return m_in.position(); }
    void setPosition(qsizetype pos) { m_in.setPosition(pos); }
    bool atEnd() const { return m_in.atEnd(); }
    // Fresh AMF0 and AMF3 reference tables.
    void resetTables();
    // Size estimate of the last value read, fully expanded (see DecodeLimits).
    qsizetype lastExpandedBytes() const { return m_lastWeight; }

private:
    bool readValue(QVariant &out, qsizetype &weight, int depth);
    bool readUtf8(quint32 length, QString &out);
    bool readPairs(QVariantMap &map, qsizetype &weight, int depth);
    bool readAmf3(QVariant &out, qsizetype &weight, int depth);

    WireReader m_in;
    DecodeLimits m_limits;
    qsizetype m_lastWeight = 0;
    ReferenceTable<QVariant> m_objects;
    std::unique_ptr<Amf3Decoder> m_amf3;
};

} // namespace protocol
