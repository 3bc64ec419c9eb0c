#include "protocol/Amf3Document.h"

#include <cstring>

namespace protocol {

namespace {

template <typename Array> bool sameItems(const Array &a, const Array &b) {
    return a.size() == b.size() &&
           (a.isEmpty() || std::memcmp(a.data(), b.data(), sizeof(a[0]) * a.size()) == 0);
}

} // namespace

void Amf3Document::clear() {
    m_owned = QByteArray();
    m_data = {};
    m_nodes.clear();
    m_members.clear();
    m_strings.clear();
    m_root = kNoRoot;
    m_consumed = 0;
}

void Amf3Document::start(QByteArray data) {
    // Documents are mostly fresh: clearing an empty one would still walk Qt's resize code.
    if (!m_nodes.isEmpty() || !m_members.isEmpty() || !m_strings.isEmpty())
        clear();
    m_owned = std::move(data);
    m_data = {};
    m_root = kNoRoot;
    m_consumed = 0;
}

bool operator==(const Amf3Document &a, const Amf3Document &b) {
    // Failed decodes are alike whatever they left behind.
    if (a.m_root == Amf3Document::kNoRoot || b.m_root == Amf3Document::kNoRoot)
        return a.m_root == b.m_root;
    // Offsets are relative to the input, so equal inputs make equal arrays.
    return a.m_root == b.m_root && a.m_consumed == b.m_consumed && a.m_data == b.m_data &&
           sameItems(a.m_nodes, b.m_nodes) && sameItems(a.m_members, b.m_members) &&
           sameItems(a.m_strings, b.m_strings);
}

} // namespace protocol
