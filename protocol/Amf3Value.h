#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QVariant>

namespace protocol {

class Amf3Document;

// One value of an Amf3Document, read in place: a pointer and an index, valid while the
// document lives. Asking a value for another type than it holds gives the empty answer
// (0, "", an invalid value), never a failure. Kinds are the AMF3 markers (amf3::Marker).
class Amf3Value {
public:
    Amf3Value() = default;
    Amf3Value(const Amf3Document *doc, quint32 node) : m_doc(doc), m_node(node) {}

    bool isValid() const { return m_doc != nullptr; }
    // The AMF3 marker of the value; Undefined for an invalid value.
    quint8 kind() const;
    bool isUndefined() const;
    bool isNull() const;
    bool isNumber() const; // integer or double
    bool isString() const; // string, XML or XML document
    // Objects, dictionaries and arrays with named members: the kinds that become a QVariantMap.
    bool isMap() const;
    // Arrays without named members and vectors: the kinds that become a QVariantList.
    bool isList() const;

    bool toBool() const;
    // Integers and doubles; a double is cut towards zero and held to the int range.
    int toInt() const;
    double toDouble() const;
    // Texts as decoded (bad UTF-8 becomes U+FFFD); numbers as Amf3Decoder maps them are not
    // converted.
    QString toString() const;
    // The raw UTF-8 of a string, XML or the raw bytes of a byte array, without a copy.
    QByteArrayView utf8() const;
    QByteArray toByteArray() const;
    QDateTime toDateTime() const;

    // Items: the dense part of an array, Vector.<Object>, and the count of numeric vectors
    // (their items have no values of their own: read them through toVariant()).
    qsizetype size() const;
    Amf3Value at(qsizetype i) const; // invalid beyond size() and for numeric vectors
    // Named members: of an object, of an array's associative part, and dictionary entries
    // (whose key text is what the QVariantMap form uses).
    qsizetype memberCount() const;
    QString keyAt(qsizetype i) const;
    Amf3Value memberAt(qsizetype i) const;
    // The named member of an object or array (the last one, when a writer repeated a name);
    // invalid when absent.
    Amf3Value value(QByteArrayView utf8Key) const;
    Amf3Value operator[](const char *utf8Key) const { return value(QByteArrayView(utf8Key)); }

    // The same value as Amf3Decoder gives it.
    QVariant toVariant() const;
    // QJsonValue::fromVariant(toVariant()) and, for maps, QJsonObject::fromVariantMap, made
    // from the flat form (Amf3JsonBuilder; use one for many values of a document).
    QJsonValue toJsonValue() const;
    QJsonObject toJsonObject() const;

    // Where the value lives, for builders that convert many values of one document.
    const Amf3Document *document() const { return m_doc; }
    quint32 index() const { return m_node; }

private:
    const Amf3Document *m_doc = nullptr;
    quint32 m_node = 0;
};

} // namespace protocol
