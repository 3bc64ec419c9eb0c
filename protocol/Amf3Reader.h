#pragma once

#include "protocol/Amf3Document.h"
#include "protocol/Amf3KeyTextSize.h"
#include "protocol/Limits.h"
#include "protocol/Result.h"
#include "protocol/WireReader.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QVarLengthArray>

namespace protocol {

// Parses AMF3 values from hostile bytes into an Amf3Document. Every limit of the format lives
// here: bounds, counts against the bytes left, reference tables, cycles, nesting (also through
// references) and the expanded-size estimate; what it accepts converts to QVariant without
// further checks.
//
// The string, object and trait reference tables live as long as the reader (or until
// resetTables), so several values read in a row share them, as AMF0 bodies need. The document
// keeps the nodes of every value read; it must not be read while a value is being added.
class Amf3Reader {
public:
    Amf3Reader(Amf3Document &doc, QByteArrayView data, DecodeLimits limits = {});
    Q_DISABLE_COPY_MOVE(Amf3Reader)

    // Decodes one value at the current position into the document; node is its index.
    // On failure the position is unspecified and the reader should not be used further.
    bool read(quint32 &node);
    const QString &error() const { return m_in.error(); }
    const ErrorText &errorText() const { return m_in.errorText(); }
    // The same handed over, for a caller done with the reader.
    ErrorText takeErrorText() { return m_in.takeErrorText(); }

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

    // One value filling data (whole) or at its start, into a document that keeps data.
    static Result<Amf3Document> decodeDocument(QByteArray data, bool whole,
                                               const DecodeLimits &limits);
    // The same into doc (which is cleared first), for callers that hold the document already;
    // false with error set on failure. With offset and length the value is read from that part
    // of data alone (a frame body in a stream buffer, which the document then shares).
    static bool decodeInto(Amf3Document &doc, QByteArray data, bool whole,
                           const DecodeLimits &limits, QString &error, qsizetype offset = 0,
                           qsizetype length = -1);
    // The same with the error's text written only when it is read.
    static bool decodeInto(Amf3Document &doc, QByteArray data, bool whole,
                           const DecodeLimits &limits, ErrorText &error, qsizetype offset = 0,
                           qsizetype length = -1);

private:
    using Node = Amf3Document::Node;
    using Member = Amf3Document::Member;
    struct Trait {
        quint32 firstMember = 0; // in m_traitMembers
        quint32 sealedCount = 0;
        bool dynamic = false;
    };

    // A new node; index is where it stands. The reference holds until the next node is added.
    bool readValue(quint32 &node, qsizetype &weight, int depth);
    bool readU29(quint32 &out) {
        // Most integers, lengths and references fit in one byte.
        quint8 b = 0;
        if (!m_in.u8(b))
            return false;
        if (b < 0x80) {
            out = b;
            return true;
        }
        return readU29Long(b, out);
    }
    // The rest of a U29 whose first byte has the high bit set.
    bool readU29Long(quint8 first, quint32 &out);
    bool readString(quint32 &id, qsizetype &weight);
    // Reads the U29 header of a complex value; ref is true when it was a reference (node set).
    bool readHeader(quint32 &header, bool &ref, quint32 &node, qsizetype &weight, int depth);
    bool readBytes(quint8 marker, quint32 &node, qsizetype &weight, int depth);
    bool readDate(quint32 &node, qsizetype &weight, int depth);
    bool readArray(quint32 &node, qsizetype &weight, int depth);
    bool readObject(quint32 &node, qsizetype &weight, int depth);
    bool readTraits(quint32 header, std::size_t &index);
    bool readDynamicMembers(qsizetype &weight, int depth);
    // count values one level down, as unnamed members.
    bool readItems(quint32 count, qsizetype &weight, int depth);
    bool readVector(quint8 marker, quint32 &node, qsizetype &weight, int depth);
    bool readDictionary(quint32 &node, qsizetype &weight, int depth);
    // Moves the members gathered since start into the document; returns the first index.
    void closeContainer(quint32 node, std::size_t slot, qsizetype weight);

    Amf3Document &m_doc;
    WireReader m_in;
    DecodeLimits m_limits;
    int m_baseDepth = 0;
    qsizetype m_lastWeight = 0;
    int m_lastHeight = 0;
    // The string reference table: reference i is text m_stringRefs[i] of the document, which
    // also holds the texts of other values (AMF0 around AMF3, earlier tables).
    QVarLengthArray<quint32, 16> m_stringRefs;
    ReferenceTable<quint32> m_objects; // object reference index -> node
    // Inline for the few classes of a small value.
    QVarLengthArray<Trait, 8> m_traits;
    QVarLengthArray<quint32, 16> m_traitMembers; // string ids of the sealed member names
    // Members of the containers being read, innermost last; inline for small values.
    QVarLengthArray<Member, 32> m_pending;
    Amf3KeyTextSize m_keyTexts; // dictionary keys, whose text counts towards the size
};

} // namespace protocol
