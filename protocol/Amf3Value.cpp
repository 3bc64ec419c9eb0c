/*
 * Answers questions about one value straight from the document's nodes, without building anything
 * until a QVariant or JSON form is asked for. The accessors go through kind(), which reports
 * Undefined when there is no document, so a match on any other kind also proves that m_doc may be
 * used. Node fields mean different things per kind, which is why the kind is tested before first,
 * count or extra is read.
 */
#include "protocol/Amf3Value.h"

#include "protocol/Amf3.h"
#include "protocol/Amf3Document.h"
#include "protocol/Amf3JsonBuilder.h"
#include "protocol/Amf3VariantBuilder.h"
#include "protocol/WireReader.h"

#include <cmath>
#include <limits>

namespace protocol {

quint8 Amf3Value::kind() const {
    return m_doc ? m_doc->node(m_node).kind : quint8(amf3::Undefined);
}

// Also true for an invalid value, such as a failed lookup; isValid() tells the two apart.
bool Amf3Value::isUndefined() const {
    return kind() == amf3::Undefined;
}

bool Amf3Value::isNull() const {
    return m_doc && kind() == amf3::Null;
}

bool Amf3Value::isNumber() const {
    return kind() == amf3::Integer || kind() == amf3::Double;
}

bool Amf3Value::isString() const {
    const quint8 k = kind();
    return k == amf3::String || k == amf3::Xml || k == amf3::XmlDocument;
}

// One named member makes the whole array a map, dense items included. An empty array is a list,
// but an empty object or dictionary is still a map.
bool Amf3Value::isMap() const {
    const quint8 k = kind();
    return k == amf3::Object || k == amf3::Dictionary ||
           (k == amf3::Array && m_doc->node(m_node).extra > 0);
}

bool Amf3Value::isList() const {
    const quint8 k = kind();
    return (k == amf3::Array && m_doc->node(m_node).extra == 0) ||
           (k >= amf3::VectorInt && k <= amf3::VectorObject);
}

// There is no truth test for other kinds: a nonzero integer or a filled string gives false.
bool Amf3Value::toBool() const {
    return kind() == amf3::True;
}

int Amf3Value::toInt() const {
    if (kind() == amf3::Integer)
        return m_doc->node(m_node).integer;
    if (kind() != amf3::Double)
        return 0;
    const double d = m_doc->node(m_node).number;
    // NaN has to go first, since bounds do not catch it and its conversion to int is undefined.
    // Otherwise -2.7 gives -2 and 3e9 gives 2147483647.
    if (std::isnan(d))
        return 0;
    return int(qBound<double>(std::numeric_limits<int>::min(), std::trunc(d),
                              std::numeric_limits<int>::max()));
}

double Amf3Value::toDouble() const {
    if (kind() == amf3::Integer)
        return m_doc->node(m_node).integer;
    return kind() == amf3::Double ? m_doc->node(m_node).number : 0.0;
}

// A string's first is a text id, while for XML and byte arrays first and count are an offset and a
// length in the data; hence the two lookups.
QByteArrayView Amf3Value::utf8() const {
    const quint8 k = kind();
    if (k == amf3::String)
        return m_doc->utf8(m_doc->node(m_node).first);
    if (k == amf3::Xml || k == amf3::XmlDocument || k == amf3::ByteArray) {
        const Amf3Document::Node &n = m_doc->node(m_node);
        return m_doc->bytes(n.first, n.count);
    }
    return {};
}

QString Amf3Value::toString() const {
    return isString() ? QString::fromUtf8(utf8()) : QString();
}

QByteArray Amf3Value::toByteArray() const {
    return kind() == amf3::ByteArray ? utf8().toByteArray() : QByteArray();
}

QDateTime Amf3Value::toDateTime() const {
    return kind() == amf3::Date ? WireReader::dateFromMs(m_doc->node(m_node).number) : QDateTime();
}

// For an array with named members this counts the dense items alone; memberCount() has the rest.
qsizetype Amf3Value::size() const {
    const quint8 k = kind();
    if (k == amf3::Array || (k >= amf3::VectorInt && k <= amf3::VectorObject))
        return m_doc->node(m_node).count;
    return 0;
}

Amf3Value Amf3Value::at(qsizetype i) const {
    const quint8 k = kind();
    if (i < 0 || i >= size() || (k != amf3::Array && k != amf3::VectorObject))
        return {};
    const Amf3Document::Node &n = m_doc->node(m_node);
    // With two named members, at(1) reads the member at first + 3.
    const quint32 named = k == amf3::Array ? n.extra : 0; // the associative part comes first
    return {m_doc, m_doc->member(n.first + named + quint32(i)).value};
}

qsizetype Amf3Value::memberCount() const {
    const quint8 k = kind();
    if (k == amf3::Object || k == amf3::Dictionary)
        return m_doc->node(m_node).count;
    return k == amf3::Array ? m_doc->node(m_node).extra : 0;
}

Amf3Value Amf3Value::memberAt(qsizetype i) const {
    if (i < 0 || i >= memberCount())
        return {};
    return {m_doc, m_doc->member(m_doc->node(m_node).first + quint32(i)).value};
}

QString Amf3Value::keyAt(qsizetype i) const {
    if (i < 0 || i >= memberCount())
        return {};
    const Amf3Document::Member &m = m_doc->member(m_doc->node(m_node).first + quint32(i));
    // A dictionary's key is a node, which is built and turned into text on each call; other keys
    // are string ids.
    if (kind() == amf3::Dictionary)
        return Amf3VariantBuilder::keyText(Amf3Value(m_doc, m.key).toVariant());
    return QString::fromUtf8(m_doc->utf8(m.key));
}

// Searches from the end so that a repeated name gives its last value, as the map form does: for a,
// b, a the third member answers. The cost is linear in the named members. Dictionaries are left
// out because their keys are not string ids.
Amf3Value Amf3Value::value(QByteArrayView utf8Key) const {
    const quint8 k = kind();
    if (k != amf3::Object && k != amf3::Array)
        return {};
    const Amf3Document::Node &n = m_doc->node(m_node);
    const quint32 named = k == amf3::Array ? n.extra : n.count;
    // The test comes before the decrement, so the unsigned index stops at 0 and an empty run is
    // skipped.
    for (quint32 i = named; i-- > 0;) {
        const Amf3Document::Member &m = m_doc->member(n.first + i);
        if (m_doc->utf8(m.key) == utf8Key)
            return {m_doc, m.value};
    }
    return {};
}

// Each call starts a new builder, so values kept for shared nodes are not reused between calls.
QVariant Amf3Value::toVariant() const {
    if (!m_doc)
        return {};
    return Amf3VariantBuilder(*m_doc).build(m_node);
}

QJsonValue Amf3Value::toJsonValue() const {
    if (!m_doc)
        return QJsonValue::Null; // as QJsonValue::fromVariant(QVariant())
    return Amf3JsonBuilder(*m_doc).value(m_node);
}

QJsonObject Amf3Value::toJsonObject() const {
    return m_doc ? Amf3JsonBuilder(*m_doc).object(m_node) : QJsonObject();
}

} // namespace protocol
