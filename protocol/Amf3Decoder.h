#pragma once

#include "protocol/Limits.h"
#include "protocol/Result.h"
#include "protocol/WireReader.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QVariant>

#include <vector>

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
class Amf3Decoder {
public:
    explicit Amf3Decoder(QByteArrayView data, DecodeLimits limits = {});

    // Decodes one value at the current position and moves past it. On failure the position
    // is unspecified and the decoder should not be used further.
    Result<QVariant> read();

    qsizetype position() const { return m_in.position(); }
    void setPosition(qsizetype pos) { m_in.setPosition(pos); }
    bool atEnd() const { return m_in.atEnd(); }
    void resetTables();

    // For AMF0's switch to AMF3: nesting already entered, so the depth limit holds across
    // both encodings, and the expanded size estimate of the last value read.
    void setBaseDepth(int depth) { m_baseDepth = depth; }
    qsizetype lastExpandedBytes() const { return m_lastWeight; }
    // Container levels of the last value read (0 for a value without members).
    int lastHeight() const { return m_lastHeight; }

private:
    struct Trait {
        QString className;
        QStringList members;
        bool dynamic = false;
    };

    bool readValue(QVariant &out, qsizetype &weight, int depth);
    bool readU29(quint32 &out);
    bool readUtf8Vr(QString &out, qsizetype &weight);
    // Reads the U29 header of a complex value; ref is true when it was a reference (out set).
    bool readHeader(quint32 &header, bool &ref, QVariant &out, qsizetype &weight, int depth);
    bool readArray(QVariant &out, qsizetype &weight, int depth);
    bool readObject(QVariant &out, qsizetype &weight, int depth);
    bool readTraits(quint32 header, std::size_t &index);
    bool readDynamicMembers(QVariantMap &map, qsizetype &weight, int depth);
    bool readVector(quint8 marker, QVariant &out, qsizetype &weight, int depth);
    bool readDictionary(QVariant &out, qsizetype &weight, int depth);

    WireReader m_in;
    DecodeLimits m_limits;
    int m_baseDepth = 0;
    qsizetype m_lastWeight = 0;
    int m_lastHeight = 0;
    QList<QString> m_strings;
    ReferenceTable m_objects;
    std::vector<Trait> m_traits;
};

} // namespace protocol
