#pragma once

#include "protocol/Amf0Reader.h"
#include "protocol/Amf3Document.h"
#include "protocol/Limits.h"
#include "protocol/Result.h"

#include <QByteArrayView>
#include <QVariant>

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
    Q_DISABLE_COPY_MOVE(Amf0Decoder)

    Result<QVariant> read();
    qsizetype position() const { return m_reader.position(); }
    void setPosition(qsizetype pos) { m_reader.setPosition(pos); }
    bool atEnd() const { return m_reader.atEnd(); }
    // Fresh AMF0 and AMF3 reference tables.
    void resetTables() { m_reader.resetTables(); }
    // Size estimate of the last value read, fully expanded (see DecodeLimits).
    qsizetype lastExpandedBytes() const { return m_reader.lastExpandedBytes(); }

private:
    // The flat form is read first (every check happens there), then turned into QVariant.
    Amf3Document m_doc;
    Amf0Reader m_reader;
};

} // namespace protocol
