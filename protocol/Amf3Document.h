#pragma once

#include "protocol/Amf3Value.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QVarLengthArray>
#include <QVariant>

namespace protocol {

class Amf3Reader;

// AMF3 values decoded into flat, typed arrays: one node per value, the members of every
// container side by side, texts and byte arrays as ranges of the input, which the document
// keeps. A reference shares the node it refers to, so a text or object sent once and referred
// to many times is held once. Read it through root(); toVariant() gives the QVariant form of
// Amf3Decoder. Decoding builds a few arrays instead of one heap node per member, which is what
// makes it several times faster than the QVariant tree.
class Amf3Document {
public:
    Amf3Document() = default;

    // Invalid for a document that holds no value (nothing decoded into it).
    Amf3Value root() const { return m_root == kNoRoot ? Amf3Value() : Amf3Value(this, m_root); }
    QVariant toVariant() const { return root().toVariant(); }
    // Bytes the decoded value took at the start of the input.
    qsizetype consumed() const { return m_consumed; }

    // Node kinds are the AMF3 markers; references are resolved to the node they name.
    struct Node {
        quint8 kind = 0;
        bool shared = false; // a reference names it: convert it once
        quint16 spare = 0;   // no padding: nodes compare byte by byte
        quint32 count = 0;   // members, dense items, numeric vector items, or bytes
        // String: string id; XML and byte arrays: offset of the bytes; numeric vectors: offset
        // of the items; containers: first member.
        quint32 first = 0;
        quint32 extra = 0; // arrays: associative members, which come before the dense items
        union {
            qint32 integer;
            double number; // doubles and dates (ms since 1970)
        };
        Node() : number(0) {}
    };
    // Objects and associative parts: key is a string id; dictionaries: key is a node;
    // dense items: key is unused.
    struct Member {
        quint32 key;
        quint32 value;
    };
    struct Span {
        quint32 offset;
        quint32 length;
    };
    static constexpr quint32 kEmptyString = 0xFFFFFFFF; // string id of ""
    static constexpr quint32 kNoRoot = 0xFFFFFFFF;      // nothing decoded (or it failed)

    const Node &node(quint32 index) const { return m_nodes[index]; }
    const Member &member(quint32 index) const { return m_members[index]; }
    QByteArrayView utf8(quint32 stringId) const {
        if (stringId == kEmptyString)
            return {};
        const Span s = m_strings[stringId];
        return m_data.sliced(s.offset, s.length);
    }
    QByteArrayView bytes(quint32 offset, quint32 length) const {
        return m_data.sliced(offset, length);
    }
    std::size_t stringCount() const { return std::size_t(m_strings.size()); }
    // Equal when read from equal bytes into equal nodes: what the same value decoded twice
    // gives, wherever its bytes were.
    friend bool operator==(const Amf3Document &a, const Amf3Document &b);
    friend bool operator!=(const Amf3Document &a, const Amf3Document &b) { return !(a == b); }

    std::size_t nodeCount() const { return std::size_t(m_nodes.size()); }
    std::size_t memberCount() const { return std::size_t(m_members.size()); }

private:
    friend class Amf0Reader;
    friend class Amf3Reader;
    friend struct AmfDocumentDecode;
    // Empty again, keeping the room already allocated.
    void clear();
    // For the readers: a new node, a new text, members moved over from a reader's pending
    // list (from start on); each returns where it went.
    Node &addNode(quint8 kind, quint32 &index) {
        index = quint32(m_nodes.size());
        Node &n = m_nodes.emplace_back();
        n.kind = kind;
        return n;
    }
    quint32 addText(quint32 offset, quint32 length) {
        m_strings.push_back({offset, length});
        return quint32(m_strings.size() - 1);
    }
    template <typename Pending> quint32 takeMembers(Pending &pending, qsizetype start) {
        const auto first = quint32(m_members.size());
        m_members.append(pending.data() + start, pending.size() - start);
        pending.resize(start);
        return first;
    }
    // Ready for a value read from data (kept by the document).
    void start(QByteArray data);

    QByteArray m_owned;    // the input, when the document outlives the caller's bytes
    QByteArrayView m_data; // what offsets point into
    // Inline room for a small value (a chat command, a command line field) saves the heap.
    QVarLengthArray<Node, 16> m_nodes;
    QVarLengthArray<Member, 16> m_members;
    QVarLengthArray<Span, 8> m_strings;
    quint32 m_root = kNoRoot;
    qsizetype m_consumed = 0;
};

} // namespace protocol

// Plain data: arrays of nodes are copied and freed without a loop over them.
Q_DECLARE_TYPEINFO(protocol::Amf3Document::Node, Q_PRIMITIVE_TYPE);
