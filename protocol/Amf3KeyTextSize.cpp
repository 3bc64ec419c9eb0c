#include "protocol/Amf3KeyTextSize.h"

#include "protocol/Amf3.h"

#include <algorithm>

namespace protocol {

namespace {

// Longest texts of the values that have no fixed length: a double in its shortest form
// ("-2.2250738585072014e-308"), a date as ISO 8601 with milliseconds and a six-digit year,
// and "undefined".
constexpr qint64 kDoubleChars = 24;
constexpr qint64 kDateChars = 28;
constexpr qint64 kUndefinedChars = 9;
// Escaping cannot make a text longer than a few times 64 KiB of key (the reader's cap on a
// key's weight); this only keeps hostile shapes from overflowing.
constexpr qint64 kSaturated = qint64(1) << 48;

qint64 digits(qint64 v) {
    qint64 n = v < 0 ? 2 : 1;
    for (quint64 a = v < 0 ? 0 - quint64(v) : quint64(v); a >= 10; a /= 10)
        ++n;
    return n;
}

qint64 commas(quint32 count) {
    return count > 0 ? count - 1 : 0;
}

} // namespace

qsizetype Amf3KeyTextSize::of(quint32 node) {
    const Amf3Document::Node &n = m_doc.node(node);
    switch (n.kind) {
    case amf3::String:
        return m_doc.utf8(n.first).size();
    case amf3::Integer:
        return digits(n.integer);
    case amf3::True:
        return 4;
    case amf3::False:
        return 5;
    case amf3::Null:
        return 4;
    case amf3::Undefined:
        return kUndefinedChars;
    case amf3::Double:
        return kDoubleChars;
    case amf3::Date:
        return kDateChars;
    case amf3::Xml:
    case amf3::XmlDocument:
        return n.count;
    case amf3::ByteArray:
        return std::max<qsizetype>(n.count, 4); // "null" when empty
    default: {
        const Profile p = json(node, true);
        return qsizetype(std::min(p.plain + p.special, kSaturated));
    }
    }
}

namespace {

// What each byte of a key's UTF-8 adds to its JSON text: plain characters in the low four
// bits, quotes and backslashes (which escaping doubles) above. Looked up rather than tested,
// so that the loop over a key has no branch per byte.
struct ByteProfiles {
    quint8 of[256];
    constexpr ByteProfiles() : of() {
        for (int u = 0; u < 256; ++u) {
            if (u == '"' || u == '\\') {
                of[u] = 2 << 4;
            } else if (u < 0x20) {
                // \b \f \n \r \t, or \u00XX
                const bool shortForm =
                    u == '\b' || u == '\f' || u == '\n' || u == '\r' || u == '\t';
                of[u] = quint8(1 << 4 | (shortForm ? 1 : 5));
            } else {
                of[u] = 1; // a byte of UTF-8 never makes more than one UTF-16 unit
            }
        }
    }
};
constexpr ByteProfiles kByteProfiles;

} // namespace

Amf3KeyTextSize::Profile Amf3KeyTextSize::text(QByteArrayView utf8) {
    qint64 plain = 0;
    qint64 special = 0;
    for (const char c : utf8) {
        const quint8 b = kByteProfiles.of[quint8(c)];
        plain += b & 0x0F;
        special += b >> 4;
    }
    return {plain, special + 2};
}

Amf3KeyTextSize::Profile Amf3KeyTextSize::textJson(const Amf3Document::Node &n) {
    if (n.kind == amf3::String)
        return text(m_doc.utf8(n.first));
    Profile p = text(m_doc.bytes(n.first, n.count));
    if (n.kind == amf3::ByteArray)
        p.plain += 4; // "null" when empty
    return p;
}

Amf3KeyTextSize::Profile Amf3KeyTextSize::json(quint32 node, bool again) {
    const Amf3Document::Node &n = m_doc.node(node);
    switch (n.kind) {
    case amf3::Undefined:
    case amf3::Null:
    case amf3::True:
        return {4, 0};
    case amf3::False:
        return {5, 0};
    case amf3::Integer:
        return {digits(n.integer), 0};
    case amf3::Double:
        return {kDoubleChars, 0};
    case amf3::Date:
        return {kDateChars, 2};
    case amf3::String:
    case amf3::Xml:
    case amf3::XmlDocument:
    case amf3::ByteArray:
        return textJson(n);
    default:
        break;
    }
    if (!again && !n.shared)
        return containerJson(n);
    if (node < quint32(m_kept.size()) && m_kept[node] != 0)
        return m_profiles[m_kept[node] - 1];
    const Profile p = containerJson(n);
    if (node >= quint32(m_kept.size())) {
        // Keys come as the nodes grow: room in steps, all of it in use at once, so that the
        // next keys find their place without a resize each.
        const auto nodes = qsizetype(m_doc.nodeCount());
        m_kept.resize(std::max(nodes, std::max(m_kept.capacity(), 2 * m_kept.size())), 0);
    }
    m_profiles.append(p);
    m_kept[node] = quint32(m_profiles.size());
    return p;
}

Amf3KeyTextSize::Profile Amf3KeyTextSize::keyJson(quint32 node) {
    const Amf3Document::Node &n = m_doc.node(node);
    switch (n.kind) {
    case amf3::String:
    case amf3::Xml:
    case amf3::XmlDocument:
    case amf3::ByteArray:
        return textJson(n);
    case amf3::Array:
    case amf3::Object:
    case amf3::Dictionary:
    case amf3::VectorInt:
    case amf3::VectorUint:
    case amf3::VectorDouble:
    case amf3::VectorObject: {
        // The key's own JSON text, escaped once more as a member name.
        const Profile inner = json(node, true);
        return {inner.plain, std::min(inner.special * 2, kSaturated) + 2};
    }
    default:
        return {of(node), 2};
    }
}

Amf3KeyTextSize::Profile Amf3KeyTextSize::containerJson(const Amf3Document::Node &n) {
    Profile p;
    switch (n.kind) {
    case amf3::VectorInt:
        return {2 + commas(n.count) + qint64(n.count) * 11, 0};
    case amf3::VectorUint:
        return {2 + commas(n.count) + qint64(n.count) * 10, 0};
    case amf3::VectorDouble:
        return {2 + commas(n.count) + qint64(n.count) * kDoubleChars, 0};
    case amf3::VectorObject:
    case amf3::Array:
        if (n.kind == amf3::VectorObject || n.extra == 0) {
            p.plain = 2 + commas(n.count);
            for (quint32 i = 0; i < n.count; ++i)
                p += json(m_doc.member(n.first + i).value);
            break;
        }
        // An array with named members is an object; its items are named by their index.
        p.plain = 2 + commas(n.extra + n.count);
        for (quint32 i = 0; i < n.extra; ++i) {
            const Amf3Document::Member &m = m_doc.member(n.first + i);
            p += text(m_doc.utf8(m.key));
            p += json(m.value);
        }
        for (quint32 i = 0; i < n.count; ++i) {
            p += Profile{digits(i), 2};
            p += json(m_doc.member(n.first + n.extra + i).value);
        }
        p.plain += n.extra + n.count; // the colons
        break;
    case amf3::Object:
    case amf3::Dictionary:
        p.plain = 2 + commas(n.count) + n.count;
        for (quint32 i = 0; i < n.count; ++i) {
            const Amf3Document::Member &m = m_doc.member(n.first + i);
            p += n.kind == amf3::Object ? text(m_doc.utf8(m.key)) : keyJson(m.key);
            p += json(m.value);
        }
        break;
    default:
        break;
    }
    p.plain = std::min(p.plain, kSaturated);
    p.special = std::min(p.special, kSaturated);
    return p;
}

} // namespace protocol
