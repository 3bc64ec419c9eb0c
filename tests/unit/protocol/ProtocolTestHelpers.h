/*
 * Converts between bytes, hex text and variants for the protocol tests, and gives decoded values a
 * JSON form that can be compared across implementations.
 */
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QVariant>

namespace protocoltest {

// "09 01 01" -> bytes
inline QByteArray hex(const char *text) {
    // fromHex skips characters that aren't hex digits, so the spaces between bytes need no
    // handling.
    return QByteArray::fromHex(QByteArray(text));
}

inline QString spacedHex(const QByteArray &bytes) {
    return QString::fromLatin1(bytes.toHex(' '));
}

// The form the cross-check script builds too: byte arrays {"$bytes": hex}, dates
// {"$date": ms}, undefined {"$undefined": true}.
inline QJsonValue canonical(const QVariant &v) {
    // Switches on the exact type because isNull can't tell undefined from null. Numbers fall to
    // the default and become doubles, so int 1 and double 1.0 give the same JSON.
    switch (v.typeId()) {
    case QMetaType::UnknownType:
        return QJsonObject{{"$undefined", true}};
    case QMetaType::Nullptr:
        return QJsonValue::Null;
    case QMetaType::QByteArray:
        return QJsonObject{{"$bytes", QString::fromLatin1(v.toByteArray().toHex())}};
    case QMetaType::QDateTime:
        return QJsonObject{{"$date", double(v.toDateTime().toMSecsSinceEpoch())}};
    case QMetaType::QVariantList: {
        QJsonArray a;
        for (const QVariant &x : v.toList())
            a.append(canonical(x));
        return a;
    }
    case QMetaType::QVariantMap: {
        QJsonObject o;
        const QVariantMap m = v.toMap();
        for (auto it = m.cbegin(); it != m.cend(); ++it)
            o.insert(it.key(), canonical(it.value()));
        return o;
    }
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::QString:
        return v.toString();
    default:
        return v.toDouble();
    }
}

// Compact JSON text with numbers normalised, for comparing values from both sides.
inline QByteArray canonicalText(const QJsonValue &v) {
    // A JSON document needs an array or object at its top, so the value is wrapped: 5 becomes [5].
    // Parsing the text and writing it again gives numbers one spelling.
    const QJsonDocument doc = QJsonDocument(QJsonArray{v});
    return QJsonDocument::fromJson(doc.toJson(QJsonDocument::Compact))
        .toJson(QJsonDocument::Compact);
}

} // namespace protocoltest
