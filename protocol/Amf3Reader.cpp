/*
 * Parses AMF3 by recursive descent: read() starts a value, readValue() picks a reader by marker
 * byte, and the container readers call readValue() again one level deeper. The result is flat:
 * nodes name their members, texts and raw bytes by index or offset into the document. Children of
 * unfinished containers collect on the shared stack m_pending, and each finished container moves
 * its run into the document in one piece. Every value also reports a weight, its estimated
 * expanded size, which its parent adds to its own. Values must be numbered in the reference tables
 * in the order they occur in the data, since later references count on it.
 */
#include "protocol/Amf3Reader.h"

#include "protocol/Amf3.h"
#include "protocol/AmfDocumentDecode.h"

#include <QtEndian>

#include <algorithm>
#include <limits>

namespace protocol {

namespace {

// Dictionary keys that are objects or arrays are kept as JSON text up to this size estimate.
constexpr qsizetype kMaxComplexKeyWeight = 64 * 1024;

// Kinds that become a QVariantMap or QVariantList, whose key text is JSON: one test of a mask
// rather than a comparison per kind for every dictionary key.
constexpr quint32 kContainerKinds = 1u << amf3::Array | 1u << amf3::Object | 1u << amf3::VectorInt |
                                    1u << amf3::VectorUint | 1u << amf3::VectorDouble |
                                    1u << amf3::VectorObject | 1u << amf3::Dictionary;
// The test against 32 comes first because shifting a 32-bit mask by 32 or more is undefined.
bool isContainer(quint8 kind) {
    return kind < 32 && (kContainerKinds >> kind & 1u) != 0;
}

// Their texts are built out of line so that the readers stay small.
Q_DECL_COLD_FUNCTION Q_NEVER_INLINE bool unknownMarker(WireReader &in, quint8 marker) {
    in.unread();
    return in.failf("unknown marker 0x%02x", marker);
}

} // namespace

Amf3Reader::Amf3Reader(Amf3Document &doc, QByteArrayView data, DecodeLimits limits)
    : m_doc(doc), m_in(data, "amf3", limits.maxExpandedBytes), m_limits(limits),
      m_objects(limits.maxDepth), m_keyTexts(doc) {
    m_doc.m_data = data;
    // Room for what typical traffic makes of data (about a node and a member per 8 bytes, a
    // new text per 16), so that large values do not grow step by step; small ones fit in the
    // document's inline room.
    const qsizetype size = std::min<qsizetype>(data.size(), 1 << 24);
    // The size is capped at 16 MiB, so the largest reservation is 2,097,152 nodes and members and
    // 1,048,576 texts, whatever the input's length. An input of 4096 bytes reserves 512, 512 and
    // 256.
    m_doc.m_nodes.reserve(size / 8);
    m_doc.m_members.reserve(size / 8);
    m_doc.m_strings.reserve(size / 16);
}

// Restarts reference numbering at zero for the next value. The four tables go together because
// traits point into m_traitMembers. Texts and nodes already in the document stay, so earlier
// values remain readable.
void Amf3Reader::resetTables() {
    m_stringRefs.clear();
    m_objects.clear();
    m_traits.clear();
    m_traitMembers.clear();
}

// The reference tables are deliberately left as they are between calls; only the error, the depth
// mark and leftover members are reset. The document's root and consumed length change only on
// success.
bool Amf3Reader::read(quint32 &node) {
    qsizetype weight = 0;
    m_in.clearError();
    m_objects.resetDeepest();
    if (!m_pending.isEmpty()) // after a failure
        m_pending.clear();
    if (!m_in.offsetsFit() || !readValue(node, weight, m_baseDepth + 1))
        return false;
    m_lastWeight = weight;
    // With a base depth of 3 and a deepest level of 5 the height is 2. The lower bound gives 0
    // when nothing was nested below the base.
    m_lastHeight = std::max(0, m_objects.deepest() - m_baseDepth);
    m_doc.m_root = node;
    m_doc.m_consumed = m_in.position();
    return true;
}

// Collects seven bits per byte, high bits first, until a byte has its top bit clear. For example
// 0x81 0x00 gives 1, then (1 << 7) | 0 = 128.
bool Amf3Reader::readU29Long(quint8 first, quint32 &out) {
    quint32 value = first & 0x7F;
    for (int i = 1; i < 3; ++i) {
        quint8 b = 0;
        if (!m_in.u8(b))
            return false;
        value = (value << 7) | (b & 0x7F);
        if (!(b & 0x80)) {
            out = value;
            return true;
        }
    }
    quint8 last = 0; // the fourth byte carries eight bits
    if (!m_in.u8(last))
        return false;
    // The top bit of this byte is data and not a sign that more follows, so a U29 ends here at the
    // latest: 7 + 7 + 7 + 8 bits, at most 0x1FFFFFFF.
    out = (value << 8) | last;
    return true;
}

// The low bit of the header tells a text in place (1) from a reference (0), and the rest is its
// length or index. So 0x07 is followed by three bytes, 0x02 refers to entry 1 and 0x01 is the
// empty text.
bool Amf3Reader::readString(quint32 &id, qsizetype &weight) {
    quint32 header;
    if (!readU29(header))
        return false;
    quint32 length;
    if (!(header & 1)) {
        const quint32 index = header >> 1;
        if (index >= quint32(m_stringRefs.size()))
            return m_in.beyondTable("string", index, quint64(m_stringRefs.size()));
        id = m_stringRefs[index];
        length = m_doc.m_strings[id].length;
    } else {
        QByteArrayView bytes;
        if (!m_in.bytes(header >> 1, bytes))
            return false;
        length = quint32(bytes.size());
        if (length == 0) {
            id = Amf3Document::kEmptyString; // the empty text is never a reference
        } else {
            // Only the offset and length go to the document. The id is then listed in
            // m_stringRefs, because wire indexes count this reader's non-empty texts and need not
            // match the document's ids.
            id = m_doc.addText(m_in.offsetOf(bytes), length);
            m_stringRefs.push_back(id);
        }
    }
    // A reference weighs as much as the text itself, so a long text repeated by short references
    // still counts in full each time.
    weight = kNodeWeight + length;
    return true;
}

// For a reference, node and weight come from the object table and the caller has nothing more to
// read. Otherwise both are left alone, and weight keeps the kNodeWeight that readValue() set.
bool Amf3Reader::readHeader(quint32 &header, bool &ref, quint32 &node, qsizetype &weight,
                            int depth) {
    if (!readU29(header))
        return false;
    ref = !(header & 1);
    if (!ref)
        return true;
    if (!m_objects.get(header >> 1, depth, m_in, node, weight))
        return false;
    // Amf3VariantBuilder keeps the QVariant of a node marked shared, so a value referenced many
    // times is built once.
    m_doc.m_nodes[node].shared = true;
    return true;
}

// Sets weight to kNodeWeight before the dispatch; the readers below only add to it.
bool Amf3Reader::readValue(quint32 &node, qsizetype &weight, int depth) {
    quint8 marker = 0;
    if (!m_in.u8(marker))
        return false;
    weight = kNodeWeight;
    switch (marker) {
    case amf3::Undefined:
    case amf3::Null:
    case amf3::False:
    case amf3::True:
        m_doc.addNode(marker, node);
        return true;
    case amf3::Integer: {
        quint32 u;
        if (!readU29(u))
            return false;
        // The top bit of the 29 is the sign: 0x1FFFFFFF becomes 0xFFFFFFF8 and then -1, and
        // 0x10000000 becomes -268435456.
        m_doc.addNode(marker, node).integer = qint32(u << 3) >> 3; // sign-extend the 29 bits
        return true;
    }
    case amf3::Double: {
        double d;
        if (!m_in.f64(d))
            return false;
        m_doc.addNode(marker, node).number = d;
        return true;
    }
    case amf3::String: {
        quint32 id;
        if (!readString(id, weight))
            return false;
        m_doc.addNode(marker, node).first = id;
        return true;
    }
    // Unlike strings, these are numbered in the object table, along with dates and containers.
    case amf3::XmlDocument:
    case amf3::Xml:
    case amf3::ByteArray:
        return readBytes(marker, node, weight, depth);
    case amf3::Date:
        return readDate(node, weight, depth);
    case amf3::Array:
        return readArray(node, weight, depth);
    case amf3::Object:
        return readObject(node, weight, depth);
    case amf3::VectorInt:
    case amf3::VectorUint:
    case amf3::VectorDouble:
    case amf3::VectorObject:
        return readVector(marker, node, weight, depth);
    case amf3::Dictionary:
        return readDictionary(node, weight, depth);
    default:
        return unknownMarker(m_in, marker);
    }
}

bool Amf3Reader::readBytes(quint8 marker, quint32 &node, qsizetype &weight, int depth) {
    quint32 header;
    bool ref;
    QByteArrayView bytes;
    if (!readHeader(header, ref, node, weight, depth))
        return false;
    if (ref)
        return true;
    if (!m_in.bytes(header >> 1, bytes))
        return false;
    Node &n = m_doc.addNode(marker, node);
    n.first = m_in.offsetOf(bytes);
    n.count = quint32(bytes.size());
    // Added before the node enters the table, so that later references get the full weight. The
    // grow() call below adds nothing more and is there for the limit.
    weight += bytes.size();
    m_objects.add(node, weight);
    return m_in.grow(weight, 0);
}

bool Amf3Reader::readDate(quint32 &node, qsizetype &weight, int depth) {
    quint32 header;
    bool ref;
    double ms;
    if (!readHeader(header, ref, node, weight, depth))
        return false;
    if (ref)
        return true;
    if (!m_in.f64(ms))
        return false;
    // The milliseconds are kept as sent; conversion to a QDateTime waits until the value is asked
    // for.
    m_doc.addNode(amf3::Date, node).number = ms;
    m_objects.add(node, weight);
    return true;
}

// Gives the slot reserved by open() its node and final weight. It must come after the last member,
// since only then is the weight complete.
void Amf3Reader::closeContainer(quint32 node, std::size_t slot, qsizetype weight) {
    m_objects.close(slot, node, weight);
}

// Reads name and value pairs until an empty name, which ends the list and adds no weight. A
// value's own members have left m_pending by the time its pair is pushed, so the pairs of one
// container stay together.
bool Amf3Reader::readDynamicMembers(qsizetype &weight, int depth) {
    while (true) {
        quint32 key, value;
        qsizetype keyWeight, valueWeight;
        if (!readString(key, keyWeight))
            return false;
        if (key == Amf3Document::kEmptyString)
            return true;
        if (!readValue(value, valueWeight, depth + 1) || !m_in.grow(weight, keyWeight) ||
            !m_in.grow(weight, valueWeight))
            return false;
        m_pending.push_back({key, value});
    }
}

// Callers check count against the bytes left first. The key 0 is a filler: items are found by
// position and only their value is used.
bool Amf3Reader::readItems(quint32 count, qsizetype &weight, int depth) {
    for (quint32 i = 0; i < count; ++i) {
        quint32 value;
        qsizetype valueWeight;
        if (!readValue(value, valueWeight, depth + 1) || !m_in.grow(weight, valueWeight))
            return false;
        m_pending.push_back({0, value});
    }
    return true;
}

// Named members come first and dense items after them, in one run. With two names and three items,
// extra is 2, count is 3 and item 0 is at first + 2.
bool Amf3Reader::readArray(quint32 &node, qsizetype &weight, int depth) {
    quint32 header;
    bool ref;
    if (!readHeader(header, ref, node, weight, depth))
        return false;
    if (ref)
        return true;
    std::size_t slot = 0;
    // The slot is taken before any member is read, so the array gets a lower reference number than
    // the objects inside it. Opening it later would shift every index that follows.
    if (!m_objects.open(depth, m_in, slot))
        return false;
    m_doc.addNode(amf3::Array, node);
    const quint32 count = header >> 1;
    const qsizetype start = m_pending.size();
    // The count is checked only after the named members, when the bytes left are those the items
    // must fit in.
    if (!readDynamicMembers(weight, depth) || !m_in.checkCount(count, 1, "array"))
        return false;
    const auto named = quint32(m_pending.size() - start);
    if (!readItems(count, weight, depth))
        return false;
    // Looked up again by index: reading the members added nodes, which may have moved the array
    // and left an earlier reference dangling.
    Node &n = m_doc.m_nodes[node];
    n.first = m_doc.takeMembers(m_pending, start);
    n.count = count;
    n.extra = named;
    closeContainer(node, slot, weight);
    return true;
}

// Bit 1 of the header marks traits in place, bit 2 an externalizable class and bit 3 dynamic
// members; the count of sealed names follows. So 0x13 defines one sealed name and no dynamic
// members, while 0x05 refers to trait 1.
bool Amf3Reader::readTraits(quint32 header, std::size_t &index) {
    if (!(header & 2)) {
        index = header >> 2;
        if (index >= std::size_t(m_traits.size()))
            return m_in.beyondTable("trait", index, quint64(m_traits.size()));
        return true;
    }
    quint32 className;
    qsizetype ignored;
    // The class name is not kept in the node, but it must be read to advance the input and take
    // its place in the string table. Name weights are ignored here because readObject() charges
    // the sealed names to each object that uses them.
    if (!readString(className, ignored))
        return false;
    // The body of such an object has a layout known only to its class, so there is no telling
    // where it ends and parsing cannot go on.
    if (header & 4)
        return m_in.fail(QStringLiteral("externalizable object of class \"%1\" has no reader")
                             .arg(QString::fromUtf8(m_doc.utf8(className)).left(200)));
    Trait trait;
    trait.dynamic = header & 8;
    trait.sealedCount = header >> 4;
    trait.firstMember = quint32(m_traitMembers.size());
    if (!m_in.checkCount(trait.sealedCount, 1, "sealed member list"))
        return false;
    for (quint32 i = 0; i < trait.sealedCount; ++i) {
        quint32 name;
        if (!readString(name, ignored))
            return false;
        m_traitMembers.push_back(name);
    }
    index = std::size_t(m_traits.size());
    m_traits.push_back(trait);
    return true;
}

// Sealed values follow in the order of the trait's names, without names of their own; dynamic
// members come after them and carry theirs.
bool Amf3Reader::readObject(quint32 &node, qsizetype &weight, int depth) {
    quint32 header;
    bool ref;
    std::size_t traitIndex;
    if (!readHeader(header, ref, node, weight, depth))
        return false;
    if (ref)
        return true;
    std::size_t slot = 0;
    if (!m_objects.open(depth, m_in, slot) || !readTraits(header, traitIndex))
        return false;
    m_doc.addNode(amf3::Object, node);
    const Trait trait = m_traits[traitIndex]; // a copy: members may add traits
    const qsizetype start = m_pending.size();
    // A trait taken by reference was checked against the bytes left at its definition, not here.
    // The loop still ends with the data, as each value takes at least its marker byte.
    for (quint32 i = 0; i < trait.sealedCount; ++i) {
        const quint32 name = m_traitMembers[trait.firstMember + i];
        // An empty sealed name is accepted, but its id is special and must not be used to index
        // m_strings.
        const qsizetype nameLength =
            name == Amf3Document::kEmptyString ? 0 : m_doc.m_strings[name].length;
        quint32 value;
        qsizetype valueWeight;
        if (!readValue(value, valueWeight, depth + 1) ||
            !m_in.grow(weight, kNodeWeight + nameLength + valueWeight))
            return false;
        m_pending.push_back({name, value});
    }
    if (trait.dynamic && !readDynamicMembers(weight, depth))
        return false;
    Node &n = m_doc.m_nodes[node];
    // Counted before takeMembers() moves the run out of m_pending.
    n.count = quint32(m_pending.size() - start);
    n.first = m_doc.takeMembers(m_pending, start);
    closeContainer(node, slot, weight);
    return true;
}

// Object vectors store members like an array's dense part. Numeric vectors store just the offset
// and count of their big-endian items, which are decoded when a QVariant is built.
bool Amf3Reader::readVector(quint8 marker, quint32 &node, qsizetype &weight, int depth) {
    quint32 header;
    bool ref;
    quint8 fixedLength = 0;
    if (!readHeader(header, ref, node, weight, depth))
        return false;
    if (ref)
        return true;
    std::size_t slot = 0;
    if (!m_objects.open(depth, m_in, slot) || !m_in.u8(fixedLength))
        return false;
    const quint32 count = header >> 1;
    if (marker == amf3::VectorObject) {
        quint32 typeName;
        qsizetype ignored;
        // The type name is not kept, yet skipping readString() would put later string references
        // out of step.
        if (!readString(typeName, ignored) || !m_in.checkCount(count, 1, "vector"))
            return false;
        m_doc.addNode(marker, node);
        const qsizetype start = m_pending.size();
        if (!readItems(count, weight, depth))
            return false;
        Node &n = m_doc.m_nodes[node];
        n.first = m_doc.takeMembers(m_pending, start);
        n.count = count;
    } else {
        const qsizetype size = marker == amf3::VectorDouble ? 8 : 4;
        QByteArrayView items;
        // The count has at most 28 bits, so even eight-byte items come to no more than
        // 2,147,483,640 bytes. Each item is charged a node's weight although it gets no node,
        // since it becomes a list entry of its own later.
        if (!m_in.checkCount(count, size, "vector") || !m_in.bytes(count * size, items) ||
            !m_in.grow(weight, qsizetype(count) * kNodeWeight))
            return false;
        Node &n = m_doc.addNode(marker, node);
        n.first = m_in.offsetOf(items);
        n.count = count;
    }
    closeContainer(node, slot, weight);
    return true;
}

// Keys are full values here, so a member's key is a node index and not a string id as in objects
// and arrays. Code that reads members has to look at the container's kind first.
bool Amf3Reader::readDictionary(quint32 &node, qsizetype &weight, int depth) {
    quint32 header;
    bool ref;
    quint8 weakKeys = 0;
    if (!readHeader(header, ref, node, weight, depth))
        return false;
    if (ref)
        return true;
    const quint32 count = header >> 1;
    // A key and a value take at least two bytes.
    std::size_t slot = 0;
    if (!m_objects.open(depth, m_in, slot) || !m_in.u8(weakKeys) ||
        !m_in.checkCount(count, 2, "dictionary"))
        return false;
    m_doc.addNode(amf3::Dictionary, node);
    const qsizetype start = m_pending.size();
    for (quint32 i = 0; i < count; ++i) {
        quint32 key, value;
        qsizetype keyWeight, valueWeight;
        if (!readValue(key, keyWeight, depth + 1) || !m_in.grow(weight, keyWeight) ||
            !readValue(value, valueWeight, depth + 1) || !m_in.grow(weight, valueWeight))
            return false;
        // Keys that are objects become JSON text, which escaping can make several times
        // larger than the key; dictionaries keyed by such texts would double at each level.
        // A text, the usual key, is its own text: no dispatch on the kind for it.
        const Node &k = m_doc.m_nodes[key];
        qsizetype keyText;
        // The key is charged twice, as a value and as the text it becomes in a map. A container
        // key weighing 65,536 is still accepted and 65,537 is refused, before its text is
        // measured.
        if (k.kind == amf3::String) {
            keyText = m_doc.utf8(k.first).size();
        } else {
            if (isContainer(k.kind) && keyWeight > kMaxComplexKeyWeight)
                return m_in.failf("dictionary key of %lld bytes", qlonglong(keyWeight));
            keyText = m_keyTexts.of(key);
        }
        if (!m_in.grow(weight, keyText))
            return false;
        m_pending.push_back({key, value});
    }
    Node &n = m_doc.m_nodes[node];
    n.first = m_doc.takeMembers(m_pending, start);
    n.count = count;
    closeContainer(node, slot, weight);
    return true;
}

bool Amf3Reader::decodeInto(Amf3Document &doc, QByteArray data, bool whole,
                            const DecodeLimits &limits, QString &error, qsizetype offset,
                            qsizetype length) {
    // The text is made only on failure; on success the caller's error keeps what it held.
    ErrorText failure;
    const bool ok = decodeInto(doc, std::move(data), whole, limits, failure, offset, length);
    if (!ok)
        error = failure.text();
    return ok;
}

bool Amf3Reader::decodeInto(Amf3Document &doc, QByteArray data, bool whole,
                            const DecodeLimits &limits, ErrorText &error, qsizetype offset,
                            qsizetype length) {
    return AmfDocumentDecode::into<Amf3Reader>(doc, std::move(data), whole, limits, error, "amf3",
                                               offset, length);
}

Result<Amf3Document> Amf3Reader::decodeDocument(QByteArray data, bool whole,
                                                const DecodeLimits &limits) {
    return AmfDocumentDecode::document<Amf3Reader>(std::move(data), whole, limits, "amf3");
}

} // namespace protocol
