#include "protocol/Amf3JsonBuilder.h"

#include "protocol/Amf3.h"
#include "protocol/Amf3Value.h"

#include <QJsonArray>

#include <cmath>

namespace protocol {

namespace {

// Kinds whose JSON form is left to Qt's conversion of the QVariant form.
bool viaVariant(quint8 kind) {
    switch (kind) {
    case amf3::Date:
    case amf3::ByteArray:
    case amf3::Dictionary:
    case amf3::VectorInt:
    case amf3::VectorUint:
    case amf3::VectorDouble:
        return true;
    default:
        return false;
    }
}

} // namespace

QString Amf3JsonBuilder::string(quint32 id) {
    return m_texts.text(id);
}

QJsonValue Amf3JsonBuilder::value(quint32 node) {
    if (viaVariant(m_doc.node(node).kind))
        return QJsonValue::fromVariant(Amf3Value(&m_doc, node).toVariant());
    return member(node);
}

QJsonObject Amf3JsonBuilder::object(quint32 node) {
    const Amf3Document::Node &n = m_doc.node(node);
    if (n.kind == amf3::Object || (n.kind == amf3::Array && n.extra > 0))
        return map(n);
    if (n.kind == amf3::Dictionary)
        return QJsonObject::fromVariantMap(Amf3Value(&m_doc, node).toVariant().toMap());
    return {};
}

QJsonValue Amf3JsonBuilder::member(quint32 node) {
    const Amf3Document::Node &n = m_doc.node(node);
    switch (n.kind) {
    case amf3::Undefined:
    case amf3::Null:
        return QJsonValue::Null;
    case amf3::False:
        return false;
    case amf3::True:
        return true;
    case amf3::Integer:
        return qint64(n.integer);
    case amf3::Double:
        return std::isfinite(n.number) ? QJsonValue(n.number) : QJsonValue(QJsonValue::Null);
    case amf3::String:
        return string(n.first);
    case amf3::Xml:
    case amf3::XmlDocument:
        return QString::fromUtf8(m_doc.bytes(n.first, n.count));
    case amf3::Object:
        return map(n);
    case amf3::Array:
    case amf3::VectorObject: {
        if (n.kind == amf3::Array && n.extra > 0)
            return map(n);
        QJsonArray list;
        for (quint32 i = 0; i < n.count; ++i)
            list.append(member(m_doc.member(n.first + i).value));
        return list;
    }
    default:
        // Inside a container Qt converts these otherwise than on their own (an invalid date is
        // "" there, null alone): ask it about the value in a list.
        return QJsonArray::fromVariantList({Amf3Value(&m_doc, node).toVariant()}).at(0);
    }
}

QJsonObject Amf3JsonBuilder::map(const Amf3Document::Node &n) {
    QJsonObject out;
    const quint32 named = n.kind == amf3::Array ? n.extra : n.count;
    // A repeated name keeps the last value, as the QVariantMap does.
    for (quint32 i = 0; i < named; ++i) {
        const Amf3Document::Member &m = m_doc.member(n.first + i);
        out.insert(string(m.key), member(m.value));
    }
    if (n.kind == amf3::Array) {
        for (quint32 i = 0; i < n.count; ++i)
            out.insert(QString::number(i), member(m_doc.member(n.first + named + i).value));
    }
    return out;
}

} // namespace protocol
