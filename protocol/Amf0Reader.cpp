/*
 * Parses by recursive descent: read() starts readValue() on one marker, which yields a node in
 * m_doc, and containers call it again for their members. Each value also returns a weight, its
 * estimated expanded size, which the parent adds to its own. m_pending gathers the members of
 * containers still open, and m_objects keeps containers for later references. A failure unwinds
 * the recursion through false returns, with the error left in m_in.
 */
#include "protocol/Amf0Reader.h"

#include "protocol/Amf0.h"
#include "protocol/Amf3.h"
#include "protocol/AmfDocumentDecode.h"

namespace protocol {

Amf0Reader::Amf0Reader(Amf3Document &doc, QByteArrayView data, DecodeLimits limits)
    : m_doc(doc), m_in(data, "amf0", limits.maxExpandedBytes), m_limits(limits),
      m_objects(limits.maxDepth) {
    // Nodes refer to texts by offset into the input, so the document needs the same bytes.
    m_doc.m_data = data;
}

Amf0Reader::~Amf0Reader() = default;

void Amf0Reader::resetTables() {
    m_objects.clear();
    // The next switch marker then creates a new AMF3 reader with empty tables.
    m_amf3.reset();
}

bool Amf0Reader::read(quint32 &node) {
    qsizetype weight = 0;
    m_in.clearError();
    m_objects.resetDeepest();
    if (!m_pending.isEmpty()) // after a failure
        m_pending.clear();
    if (!m_in.offsetsFit() || !readValue(node, weight, 1))
        return false;
    // Weight, root and consumed length are set only after success; a failed read leaves the
    // earlier ones in place.
    m_lastWeight = weight;
    m_doc.m_root = node;
    m_doc.m_consumed = m_in.position();
    return true;
}

bool Amf0Reader::readText(quint32 length, quint32 &id) {
    QByteArrayView bytes;
    if (!m_in.bytes(length, bytes))
        return false;
    // Empty texts share one fixed id, which readPairs relies on to notice a possible end of the
    // object.
    if (bytes.isEmpty()) {
        id = Amf3Document::kEmptyString;
        return true;
    }
    id = m_doc.addText(m_in.offsetOf(bytes), quint32(bytes.size()));
    return true;
}

bool Amf0Reader::readPairs(qsizetype &weight, int depth) {
    while (true) {
        quint16 keyLength;
        quint32 key;
        if (!m_in.u16(keyLength) || !readText(keyLength, key))
            return false;
        // After an empty name, the byte 09 ends the object. Another byte, such as 02, is put back
        // so that readValue sees it as the marker of the value stored under the empty name.
        if (key == Amf3Document::kEmptyString) {
            quint8 end = 0;
            if (!m_in.u8(end))
                return false;
            if (end == amf0::ObjectEnd)
                return true;
            // Some writers use the empty name as a real key; take it as one.
            m_in.unread();
        }
        quint32 value;
        qsizetype valueWeight;
        if (!readValue(value, valueWeight, depth + 1) ||
            !m_in.grow(weight, kNodeWeight + keyLength + valueWeight))
            return false;
        // The member is added only after its value is read: a nested container has taken its own
        // members off by then, so those of this object stay together.
        m_pending.push_back({key, value});
    }
}

bool Amf0Reader::readAmf3(quint32 &node, qsizetype &weight, int depth) {
    if (!m_amf3)
        m_amf3.emplace(m_doc, m_in.data(), m_limits);
    // Both readers walk the same bytes, so the position is handed over here and taken back after
    // the read. The base depth is the number of levels around this value, 0 at the top.
    m_amf3->setPosition(m_in.position());
    m_amf3->setBaseDepth(depth - 1);
    const bool ok = m_amf3->read(node);
    m_in.setPosition(m_amf3->position());
    if (!ok) {
        m_in.setError(m_amf3->takeErrorText()); // the AMF3 reader is not used after a failure
        return false;
    }
    weight = m_amf3->lastExpandedBytes();
    // Containers opened by the AMF3 reader are unknown to m_objects, so it is told how many levels
    // they added.
    m_objects.placed(depth, m_amf3->lastHeight());
    return true;
}

bool Amf0Reader::readValue(quint32 &node, qsizetype &weight, int depth) {
    quint8 marker = 0;
    if (!m_in.u8(marker))
        return false;
    weight = kNodeWeight;
    std::size_t slot = 0;

    switch (marker) {
    case amf0::Number: {
        double d;
        if (!m_in.f64(d))
            return false;
        m_doc.addNode(amf3::Double, node).number = d;
        return true;
    }
    case amf0::Boolean: {
        quint8 b = 0;
        if (!m_in.u8(b))
            return false;
        m_doc.addNode(b != 0 ? amf3::True : amf3::False, node);
        return true;
    }
    case amf0::String:
    case amf0::LongString:
    case amf0::XmlDocument: {
        quint32 length;
        quint16 shortLength;
        if (marker == amf0::String) {
            if (!m_in.u16(shortLength))
                return false;
            length = shortLength;
        } else if (!m_in.u32(length)) {
            return false;
        }
        // XML text keeps its offset and length in the node itself, while strings go through the
        // document's text table and store an id.
        if (marker == amf0::XmlDocument) {
            QByteArrayView bytes;
            if (!m_in.bytes(length, bytes))
                return false;
            Node &n = m_doc.addNode(amf3::XmlDocument, node);
            n.first = m_in.offsetOf(bytes);
            n.count = quint32(bytes.size());
        } else {
            quint32 id;
            if (!readText(length, id))
                return false;
            m_doc.addNode(amf3::String, node).first = id;
        }
        weight += length;
        return true;
    }
    case amf0::Null:
        m_doc.addNode(amf3::Null, node);
        return true;
    case amf0::Undefined:
    case amf0::Unsupported:
        m_doc.addNode(amf3::Undefined, node);
        return true;
    case amf0::Reference: {
        quint16 index;
        // No node is added: node becomes the index of the container read earlier, and weight its
        // weight, so a repeated value counts again at each reference.
        if (!m_in.u16(index) || !m_objects.get(index, depth, m_in, node, weight))
            return false;
        m_doc.m_nodes[node].shared = true;
        return true;
    }
    case amf0::Object:
    case amf0::EcmaArray:
    case amf0::TypedObject: {
        if (marker == amf0::EcmaArray) {
            quint32 countHint; // not trusted: the pairs end with the end marker
            if (!m_in.u32(countHint))
                return false;
        } else if (marker == amf0::TypedObject) {
            // The class name is read only to step over it.
            quint16 nameLength;
            QByteArrayView className;
            if (!m_in.u16(nameLength) || !m_in.bytes(nameLength, className))
                return false;
        }
        // The slot is taken before the members are read, so containers are numbered in order of
        // appearance: an outer object gets 0 and the first one inside it 1. close() fills the slot
        // once the members are complete.
        if (!m_objects.open(depth, m_in, slot))
            return false;
        m_doc.addNode(amf3::Object, node);
        const qsizetype start = m_pending.size();
        if (!readPairs(weight, depth))
            return false;
        // The node is looked up again by index because reading the members added nodes, which can
        // move the storage.
        Node &n = m_doc.m_nodes[node];
        // The count must be taken before takeMembers removes the entries. If an outer object has
        // two members pending and this one read three, start is 2, the size 5 and the count 3.
        n.count = quint32(m_pending.size() - start);
        n.first = m_doc.takeMembers(m_pending, start);
        m_objects.close(slot, node, weight);
        return true;
    }
    case amf0::StrictArray: {
        quint32 count;
        // An element takes at least its marker byte, so a count larger than the bytes left is
        // refused before the loop starts.
        if (!m_in.u32(count) || !m_in.checkCount(count, 1, "strict array") ||
            !m_objects.open(depth, m_in, slot))
            return false;
        m_doc.addNode(amf3::Array, node);
        const qsizetype start = m_pending.size();
        for (quint32 i = 0; i < count; ++i) {
            quint32 value;
            qsizetype valueWeight;
            if (!readValue(value, valueWeight, depth + 1) || !m_in.grow(weight, valueWeight))
                return false;
            // Elements have no name, so the key is just 0.
            m_pending.push_back({0, value});
        }
        Node &n = m_doc.m_nodes[node];
        n.count = count;
        n.first = m_doc.takeMembers(m_pending, start);
        m_objects.close(slot, node, weight);
        return true;
    }
    case amf0::Date: {
        double ms;
        quint16 zone; // obsolete, writers put 0; the time is UTC
        if (!m_in.f64(ms) || !m_in.u16(zone))
            return false;
        m_doc.addNode(amf3::Date, node).number = ms;
        return true;
    }
    case amf0::AvmPlus:
        return readAmf3(node, weight, depth);
    case amf0::ObjectEnd:
        // The marker is put back first, so the error is raised at its position and not behind it.
        m_in.unread();
        return m_in.fail(QStringLiteral("object end marker outside an object"));
    default:
        m_in.unread();
        return m_in.failf("unsupported marker 0x%02x", marker);
    }
}

bool Amf0Reader::decodeInto(Amf3Document &doc, QByteArray data, const DecodeLimits &limits,
                            ErrorText &error) {
    return AmfDocumentDecode::into<Amf0Reader>(doc, std::move(data), true, limits, error, "amf0");
}

Result<Amf3Document> Amf0Reader::decodeDocument(QByteArray data, const DecodeLimits &limits) {
    return AmfDocumentDecode::document<Amf0Reader>(std::move(data), true, limits, "amf0");
}

} // namespace protocol
