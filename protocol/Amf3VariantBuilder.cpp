#include "protocol/Amf3VariantBuilder.h"

#include "protocol/Amf3.h"
#include "protocol/WireReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QLocale>
#include <QtEndian>

#include <bit>
#include <map>

namespace protocol {

namespace {

// Hex digits as Qt's JSON writer puts them in \u00XX.
QChar hexDigit(uint u) {
    return QLatin1Char(char(u < 10 ? '0' + u : 'a' + u - 10));
}

// The letters of the short escapes (\b \t \n \f \r) by control character; 0: \u00XX.
constexpr char kShortEscapes[0x20] = {0, 0, 0, 0, 0, 0, 0, 0, 'b', 't', 'n', 0, 'f', 'r'};

// A JSON string as Qt's compact writer gives it, read back as text: quotes, backslashes and
// control characters escaped, everything else as it is. False for a lone surrogate, which
// Qt's writer escapes its own way (texts read from UTF-8 have none).
bool appendJsonString(const QString &text, QString &out) {
    out.append(QLatin1Char('"'));
    const QChar *p = text.constData();
    const QChar *const end = p + text.size();
    for (; p != end; ++p) {
        const char16_t u = p->unicode();
        if (u >= 0x20 && u != '"' && u != '\\' && !QChar::isSurrogate(u)) {
            out.append(*p);
            continue;
        }
        if (QChar::isHighSurrogate(u) && p + 1 != end && p[1].isLowSurrogate()) {
            out.append(p, 2);
            ++p;
            continue;
        }
        if (QChar::isSurrogate(u))
            return false;
        out.append(QLatin1Char('\\'));
        if (u == '"' || u == '\\')
            out.append(QChar(u));
        else if (kShortEscapes[u] != 0)
            out.append(QLatin1Char(kShortEscapes[u]));
        else
            out.append(QLatin1String("u00")).append(hexDigit(u >> 4)).append(hexDigit(u & 0xF));
    }
    out.append(QLatin1Char('"'));
    return true;
}

// The compact JSON text that QJsonValue::fromVariant and QJsonDocument::toJson make of a key
// built from a document, written directly: the QJson round costs more than the whole parse of
// the value. Maps, lists, texts, integers, booleans, null and undefined (null, as Qt has it);
// false for any other value (doubles, dates, byte arrays), which is left to Qt.
bool appendCompactJson(const QVariant &value, QString &out) {
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        out.append(QLatin1String("null"));
        return true;
    case QMetaType::Bool:
        out.append(value.toBool() ? QLatin1String("true") : QLatin1String("false"));
        return true;
    case QMetaType::Int:
    case QMetaType::UInt:
        out.append(QString::number(value.toLongLong()));
        return true;
    case QMetaType::QString:
        return appendJsonString(value.toString(), out);
    case QMetaType::QVariantList: {
        const QVariantList list = value.toList();
        out.append(QLatin1Char('['));
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (i > 0)
                out.append(QLatin1Char(','));
            if (!appendCompactJson(list[i], out))
                return false;
        }
        out.append(QLatin1Char(']'));
        return true;
    }
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        out.append(QLatin1Char('{'));
        bool first = true;
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            if (!first)
                out.append(QLatin1Char(','));
            first = false;
            if (!appendJsonString(it.key(), out))
                return false;
            out.append(QLatin1Char(':'));
            if (!appendCompactJson(it.value(), out))
                return false;
        }
        out.append(QLatin1Char('}'));
        return true;
    }
    default:
        return false;
    }
}

} // namespace

QString Amf3VariantBuilder::qtKeyText(const QVariant &key) {
    const QJsonValue json = QJsonValue::fromVariant(key);
    if (json.isObject())
        return QString::fromUtf8(QJsonDocument(json.toObject()).toJson(QJsonDocument::Compact));
    if (json.isArray())
        return QString::fromUtf8(QJsonDocument(json.toArray()).toJson(QJsonDocument::Compact));
    if (json.isNull())
        return QStringLiteral("null");
    return json.isString() ? json.toString() : key.toString();
}

QString Amf3VariantBuilder::keyText(const QVariant &key) {
    switch (key.typeId()) {
    case QMetaType::QString:
    case QMetaType::Int:
    case QMetaType::UInt:
        return key.toString();
    case QMetaType::Double:
        return QString::number(key.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::Bool:
        return key.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        break;
    }
    if (amf3::isUndefined(key))
        return QStringLiteral("undefined");
    if (key.typeId() == QMetaType::QVariantMap || key.typeId() == QMetaType::QVariantList) {
        QString text;
        if (appendCompactJson(key, text))
            return text;
    }
    return qtKeyText(key);
}

QString Amf3VariantBuilder::string(quint32 id) {
    return m_texts.text(id);
}

QString Amf3VariantBuilder::keyTextOf(quint32 node) {
    const auto it = m_keyTexts.constFind(node);
    if (it != m_keyTexts.cend())
        return *it;
    QString text = keyText(build(node));
    m_keyTexts.insert(node, text);
    return text;
}

QVariant Amf3VariantBuilder::build(quint32 node) {
    const Amf3Document::Node &n = m_doc.node(node);
    const bool container =
        n.kind >= amf3::Array && n.kind != amf3::Xml && n.kind != amf3::ByteArray;
    if (!n.shared && !(m_keep == KeepAll && container))
        return buildNode(n);
    const auto it = m_shared.constFind(node);
    if (it != m_shared.cend())
        return *it;
    QVariant value = buildNode(n);
    m_shared.insert(node, value);
    return value;
}

QVariant Amf3VariantBuilder::buildMap(const Amf3Document::Node &n) {
    // Built as a std::map and handed over whole: QMap's own insert checks for sharing each time.
    std::map<QString, QVariant> map;
    const quint32 named = n.kind == amf3::Array ? n.extra : n.count;
    for (quint32 i = 0; i < named; ++i) {
        const Amf3Document::Member &m = m_doc.member(n.first + i);
        if (n.kind == amf3::Dictionary) {
            map.insert_or_assign(keyTextOf(m.key), build(m.value));
            continue;
        }
        // Writers mostly send keys in order, so the end is the place, at one comparison.
        // A repeated name keeps the last value, as QMap::insert does.
        const std::size_t before = map.size();
        QVariant value = build(m.value);
        const auto it = map.emplace_hint(map.end(), string(m.key), value);
        if (map.size() == before)
            it->second = std::move(value);
    }
    if (n.kind == amf3::Array) {
        for (quint32 i = 0; i < n.count; ++i)
            map.insert_or_assign(QString::number(i),
                                 build(m_doc.member(n.first + named + i).value));
    }
    return QVariantMap(std::move(map));
}

QVariant Amf3VariantBuilder::buildNode(const Amf3Document::Node &n) {
    switch (n.kind) {
    case amf3::Undefined:
        return {};
    case amf3::Null:
        return QVariant::fromValue(nullptr);
    case amf3::False:
        return false;
    case amf3::True:
        return true;
    case amf3::Integer:
        return n.integer;
    case amf3::Double:
        return n.number;
    case amf3::String:
        return string(n.first);
    case amf3::XmlDocument:
    case amf3::Xml:
        return QString::fromUtf8(m_doc.bytes(n.first, n.count));
    case amf3::ByteArray:
        return m_doc.bytes(n.first, n.count).toByteArray();
    case amf3::Date:
        return WireReader::dateFromMs(n.number);
    case amf3::Object:
    case amf3::Dictionary:
        return buildMap(n);
    case amf3::Array:
    case amf3::VectorObject: {
        if (n.extra > 0)
            return buildMap(n);
        QVariantList list;
        list.reserve(n.count);
        for (quint32 i = 0; i < n.count; ++i)
            list.append(build(m_doc.member(n.first + i).value));
        return list;
    }
    case amf3::VectorInt:
    case amf3::VectorUint:
    case amf3::VectorDouble: {
        const qsizetype size = n.kind == amf3::VectorDouble ? 8 : 4;
        const QByteArrayView items = m_doc.bytes(n.first, quint32(n.count * size));
        QVariantList list;
        list.reserve(n.count);
        for (const char *p = items.data(); p < items.data() + items.size(); p += size) {
            if (n.kind == amf3::VectorInt)
                list.append(qFromBigEndian<qint32>(p));
            else if (n.kind == amf3::VectorUint)
                list.append(qFromBigEndian<quint32>(p));
            else
                list.append(std::bit_cast<double>(qFromBigEndian<quint64>(p)));
        }
        return list;
    }
    default:
        return {};
    }
}

} // namespace protocol
