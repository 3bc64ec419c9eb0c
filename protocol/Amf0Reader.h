#pragma once

#include "protocol/Amf3Document.h"
#include "protocol/Amf3Reader.h"
#include "protocol/Limits.h"
#include "protocol/Result.h"
#include "protocol/WireReader.h"

#include <QByteArrayView>
#include <QVarLengthArray>

#include <optional>

namespace protocol {

// Parses AMF0 values from hostile bytes into an Amf3Document, with every check of the format
// (the QVariant form comes from Amf3VariantBuilder, as for AMF3). AMF0 types become the AMF3
// kinds that map to the same QVariant: number -> double, boolean -> false/true, string and
// long string -> string, object, typed object and ECMA array -> object (class name not kept),
// strict array -> array, date -> date, XML document -> XML document, null -> null, undefined
// and unsupported -> undefined; a reference shares the node it names. AMF3 behind the switch
// marker (0x11) is read by an Amf3Reader into the same document, with AMF3 tables kept until
// resetTables. Texts count towards the expanded size by their UTF-8 bytes.
class Amf0Reader {
public:
    Amf0Reader(Amf3Document &doc, QByteArrayView data, DecodeLimits limits = {});
    ~Amf0Reader();
    Q_DISABLE_COPY_MOVE(Amf0Reader)

    // Decodes one value at the current position into the document; node is its index.
    bool read(quint32 &node);
    const QString &error() const { return m_in.error(); }
    const ErrorText &errorText() const { return m_in.errorText(); }
    // The same handed over, for a caller done with the reader.
    ErrorText takeErrorText() { return m_in.takeErrorText(); }

    qsizetype position() const { return m_in.position(); }
    void setPosition(qsizetype pos) { m_in.setPosition(pos); }
    bool atEnd() const { return m_in.atEnd(); }
    // Fresh AMF0 and AMF3 reference tables.
    void resetTables();
    // Size estimate of the last value read, fully expanded (see DecodeLimits).
    qsizetype lastExpandedBytes() const { return m_lastWeight; }

    // One value filling data, into a document that keeps data.
    static Result<Amf3Document> decodeDocument(QByteArray data, const DecodeLimits &limits);
    // The same into doc (cleared first, its room kept); false with error set on failure.
    static bool decodeInto(Amf3Document &doc, QByteArray data, const DecodeLimits &limits,
                           ErrorText &error);

private:
    using Node = Amf3Document::Node;
    using Member = Amf3Document::Member;

    bool readValue(quint32 &node, qsizetype &weight, int depth);
    // A text of length bytes into the document's texts; id as Member::key.
    bool readText(quint32 length, quint32 &id);
    bool readPairs(qsizetype &weight, int depth);
    bool readAmf3(quint32 &node, qsizetype &weight, int depth);

    Amf3Document &m_doc;
    WireReader m_in;
    DecodeLimits m_limits;
    qsizetype m_lastWeight = 0;
    ReferenceTable<quint32> m_objects;
    std::optional<Amf3Reader> m_amf3;      // made on the first switch, in place
    QVarLengthArray<Member, 16> m_pending; // members of the objects being read, innermost last
};

} // namespace protocol
