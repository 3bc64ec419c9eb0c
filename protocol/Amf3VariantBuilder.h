#pragma once

#include "protocol/Amf3Document.h"
#include "protocol/Amf3Texts.h"

#include <QHash>
#include <QString>
#include <QVarLengthArray>
#include <QVariant>

#include <vector>

namespace protocol {

// Turns nodes of an Amf3Document into the QVariant values that Amf3Decoder documents. Each
// text is converted from UTF-8 once and shared by every value that uses it; a node that a
// reference names is converted once and shared too. The document was checked when it was
// read, so building cannot fail.
class Amf3VariantBuilder {
public:
    // KeepAll keeps every container built, not only those that references name: dictionary
    // keys nested in keys are then converted once, not once per level.
    enum Keep { KeepShared, KeepAll };
    explicit Amf3VariantBuilder(const Amf3Document &doc, Keep keep = KeepShared)
        : m_doc(doc), m_keep(keep), m_texts(doc) {}

    QVariant build(quint32 node);
    QString string(quint32 id);
    // keyText of a node; each node's text is made once (a key may be referred to many times).
    QString keyTextOf(quint32 node);

    // Dictionary keys as text: strings as is, numbers in decimal, other keys as compact JSON.
    static QString keyText(const QVariant &key);
    // The same for every key other than texts, numbers and undefined through Qt's JSON classes,
    // which keyText writes the usual containers without: what it must give them.
    static QString qtKeyText(const QVariant &key);

private:
    QVariant buildNode(const Amf3Document::Node &n);
    QVariant buildMap(const Amf3Document::Node &n);

    const Amf3Document &m_doc;
    Keep m_keep;
    Amf3Texts m_texts;
    QHash<quint32, QVariant> m_shared; // nodes that references name
    QHash<quint32, QString> m_keyTexts;
};

} // namespace protocol
