#pragma once

#include "protocol/Amf3Document.h"
#include "protocol/Amf3Texts.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QVarLengthArray>

namespace protocol {

// Turns nodes of an Amf3Document into JSON values straight from the flat form: the same values
// that QJsonValue::fromVariant gives for the QVariant form, without building that form first.
// Members of objects and items of lists are written in place; the kinds that Qt's conversion
// treats in ways of its own (dates, byte arrays, dictionaries, numeric vectors) go through the
// QVariant form, so that the answer is Qt's in every case. Each text is converted from UTF-8
// once for the whole document.
class Amf3JsonBuilder {
public:
    explicit Amf3JsonBuilder(const Amf3Document &doc) : m_doc(doc), m_texts(doc) {}

    // QJsonValue::fromVariant(Amf3Value(&doc, node).toVariant())
    QJsonValue value(quint32 node);
    // QJsonObject::fromVariantMap of the node's map; empty when the node is no map.
    QJsonObject object(quint32 node);

private:
    // The value as a member or item of a converted map or list.
    QJsonValue member(quint32 node);
    QJsonObject map(const Amf3Document::Node &n);
    QString string(quint32 id);

    const Amf3Document &m_doc;
    Amf3Texts m_texts;
};

} // namespace protocol
