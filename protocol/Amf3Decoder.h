#pragma once

#include "protocol/Amf3Document.h"
#include "protocol/Amf3Reader.h"
#include "protocol/Limits.h"
#include "protocol/Result.h"

#include <QByteArrayView>
#include <QVariant>

namespace protocol {

// Decodes AMF3 values of every type from hostile bytes.
//
// Values map onto Qt types so that a decoded record converts to JSON with every field:
//   undefined -> invalid QVariant()          null     -> QVariant::fromValue(nullptr)
//   false/true -> bool                       integer  -> int (29-bit, sign-extended)
//   double -> double                         string   -> QString
//   XMLDocument, XML -> QString              date     -> QDateTime (UTC)
//   array, dense part only -> QVariantList
//   array with an associative part -> QVariantMap (associative keys, then the dense
//       elements under the keys "0", "1", ...)
//   object (sealed and dynamic members) -> QVariantMap; the class name is not kept
//   externalizable object -> error (no class is registered)
//   byte array -> QByteArray
//   Vector.<int> -> QVariantList of int, Vector.<uint> -> QVariantList of uint,
//   Vector.<Number> -> QVariantList of double, Vector.<Object> -> QVariantList
//   Dictionary -> QVariantMap; keys become text (strings as is, numbers in decimal,
//       other keys as compact JSON; an object key larger than 64 KiB is an error)
//
// The string, object and trait reference tables live as long as the decoder (or until
// resetTables), so several values read in a row share them, as AMF0 bodies need.
// A reference to an object still being decoded (a cycle) is an error: QVariant holds trees.
// A value that references name is built once and shared (QVariant's implicit sharing).
class Amf3Decoder {
public:
    explicit Amf3Decoder(QByteArrayView data, DecodeLimits limits = {});
    Q_DISABLE_COPY_MOVE(Amf3Decoder)

    // Decodes one value at the current position and moves past it. On failure the position
    // is unspecified and the decoder should not be used further.
    Result<QVariant> read();

    qsizetype position() const { return m_reader.position(); }
    void setPosition(qsizetype pos) { m_reader.setPosition(pos); }
    bool atEnd() const { return m_reader.atEnd(); }
    void resetTables() { m_reader.resetTables(); }

    // For AMF0's switch to AMF3: nesting already entered, so the depth limit holds across
    // both encodings, and the expanded size estimate of the last value read.
    void setBaseDepth(int depth) { m_reader.setBaseDepth(depth); }
    qsizetype lastExpandedBytes() const { return m_reader.lastExpandedBytes(); }
    // Container levels of the last value read (0 for a value without members).
    int lastHeight() const { return m_reader.lastHeight(); }

private:
    // The flat form is read first (every check happens there), then turned into QVariant.
    Amf3Document m_doc;
    Amf3Reader m_reader;
};

} // namespace protocol
