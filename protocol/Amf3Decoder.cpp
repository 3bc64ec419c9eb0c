#include "protocol/Amf3Decoder.h"

#include "protocol/Amf3.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QLocale>
#include <QtEndian>

#include <algorithm>
#include <bit>

namespace protocol {

namespace {

// Dictionary keys that are objects or arrays are kept as JSON text up to this size estimate.
constexpr qsizetype kMaxComplexKeyWeight = 64 * 1024;

QString keyText(const QVariant &key) {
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
    const QJsonValue json = QJsonValue::fromVariant(key);
    if (json.isObject())
        return QString::fromUtf8(QJsonDocument(json.toObject()).toJson(QJsonDocument::Compact));
    if (json.isArray())
        return QString::fromUtf8(QJsonDocument(json.toArray()).toJson(QJsonDocument::Compact));
    if (json.isNull())
        return QStringLiteral("null");
    return json.isString() ? json.toString() : key.toString();
}

} // namespace

Amf3Decoder::Amf3Decoder(QByteArrayView data, DecodeLimits limits)
    : m_in(data, "amf3", limits.maxExpandedBytes), m_limits(limits), m_objects(limits.maxDepth) {}

void Amf3Decoder::resetTables() {
    m_strings.clear();
    m_objects.clear();
    m_traits.clear();
}

Result<QVariant> Amf3Decoder::read() {
    QVariant value;
    qsizetype weight = 0;
    m_in.clearError();
    m_objects.resetDeepest();
    if (!readValue(value, weight, m_baseDepth + 1))
        return Result<QVariant>::failure(m_in.error());
    m_lastWeight = weight;
    m_lastHeight = std::max(0, m_objects.deepest() - m_baseDepth);
    return value;
}

bool Amf3Decoder::readU29(quint32 &out) {
    quint32 value = 0;
    for (int i = 0; i < 3; ++i) {
        quint8 b;
        if (!m_in.u8(b))
            return false;
        value = (value << 7) | (b & 0x7F);
        if (!(b & 0x80)) {
            out = value;
            return true;
        }
    }
    quint8 last; // the fourth byte carries eight bits
    if (!m_in.u8(last))
        return false;
    out = (value << 8) | last;
    return true;
}

bool Amf3Decoder::readUtf8Vr(QString &out, qsizetype &weight) {
    quint32 header;
    if (!readU29(header))
        return false;
    if (!(header & 1)) {
        const quint32 index = header >> 1;
        if (index >= quint32(m_strings.size()))
            return m_in.fail(QStringLiteral("string reference %1 beyond a table of %2")
                                 .arg(index)
                                 .arg(m_strings.size()));
        out = m_strings[index];
    } else {
        QByteArrayView bytes;
        if (!m_in.bytes(header >> 1, bytes))
            return false;
        out = QString::fromUtf8(bytes);
        if (!out.isEmpty())
            m_strings.append(out);
    }
    weight = kNodeWeight + out.size();
    return true;
}

bool Amf3Decoder::readHeader(quint32 &header, bool &ref, QVariant &out, qsizetype &weight,
                             int depth) {
    if (!readU29(header))
        return false;
    ref = !(header & 1);
    return !ref || m_objects.get(header >> 1, depth, m_in, out, weight);
}

bool Amf3Decoder::readValue(QVariant &out, qsizetype &weight, int depth) {
    quint8 marker;
    if (!m_in.u8(marker))
        return false;
    weight = kNodeWeight;
    switch (marker) {
    case amf3::Undefined:
        out = QVariant();
        return true;
    case amf3::Null:
        out = QVariant::fromValue(nullptr);
        return true;
    case amf3::False:
    case amf3::True:
        out = marker == amf3::True;
        return true;
    case amf3::Integer: {
        quint32 u;
        if (!readU29(u))
            return false;
        out = qint32(u << 3) >> 3; // sign-extend the 29 bits
        return true;
    }
    case amf3::Double: {
        double d;
        if (!m_in.f64(d))
            return false;
        out = d;
        return true;
    }
    case amf3::String: {
        QString s;
        if (!readUtf8Vr(s, weight))
            return false;
        out = s;
        return true;
    }
    case amf3::XmlDocument:
    case amf3::Xml:
    case amf3::ByteArray: {
        quint32 header;
        bool ref;
        QByteArrayView bytes;
        if (!readHeader(header, ref, out, weight, depth))
            return false;
        if (ref)
            return true;
        if (!m_in.bytes(header >> 1, bytes))
            return false;
        if (marker == amf3::ByteArray)
            out = bytes.toByteArray();
        else
            out = QString::fromUtf8(bytes);
        weight += bytes.size();
        m_objects.add(out, weight);
        return m_in.grow(weight, 0);
    }
    case amf3::Date: {
        quint32 header;
        bool ref;
        double ms;
        if (!readHeader(header, ref, out, weight, depth))
            return false;
        if (ref)
            return true;
        if (!m_in.f64(ms))
            return false;
        out = WireReader::dateFromMs(ms);
        m_objects.add(out, weight);
        return true;
    }
    case amf3::Array:
        return readArray(out, weight, depth);
    case amf3::Object:
        return readObject(out, weight, depth);
    case amf3::VectorInt:
    case amf3::VectorUint:
    case amf3::VectorDouble:
    case amf3::VectorObject:
        return readVector(marker, out, weight, depth);
    case amf3::Dictionary:
        return readDictionary(out, weight, depth);
    default:
        m_in.unread();
        return m_in.fail(
            QStringLiteral("unknown marker 0x%1").arg(marker, 2, 16, QLatin1Char('0')));
    }
}

bool Amf3Decoder::readDynamicMembers(QVariantMap &map, qsizetype &weight, int depth) {
    while (true) {
        QString key;
        qsizetype keyWeight, valueWeight;
        QVariant value;
        if (!readUtf8Vr(key, keyWeight))
            return false;
        if (key.isEmpty())
            return true;
        if (!readValue(value, valueWeight, depth + 1) || !m_in.grow(weight, keyWeight) ||
            !m_in.grow(weight, valueWeight))
            return false;
        map.insert(map.cend(), key, value); // writers mostly send keys in order
    }
}

bool Amf3Decoder::readArray(QVariant &out, qsizetype &weight, int depth) {
    quint32 header;
    bool ref;
    if (!readHeader(header, ref, out, weight, depth))
        return false;
    if (ref)
        return true;
    std::size_t slot;
    if (!m_objects.open(depth, m_in, slot))
        return false;
    const quint32 count = header >> 1;

    QVariantMap assoc;
    if (!readDynamicMembers(assoc, weight, depth) || !m_in.checkCount(count, 1, "array"))
        return false;
    QVariantList dense;
    dense.reserve(count);
    for (quint32 i = 0; i < count; ++i) {
        QVariant value;
        qsizetype valueWeight;
        if (!readValue(value, valueWeight, depth + 1) || !m_in.grow(weight, valueWeight))
            return false;
        dense.append(value);
    }
    if (assoc.isEmpty()) {
        out = dense;
    } else {
        for (quint32 i = 0; i < count; ++i)
            assoc.insert(QString::number(i), dense[i]);
        out = assoc;
    }
    m_objects.close(slot, out, weight);
    return true;
}

bool Amf3Decoder::readTraits(quint32 header, std::size_t &index) {
    if (!(header & 2)) {
        index = header >> 2;
        if (index >= m_traits.size())
            return m_in.fail(QStringLiteral("trait reference %1 beyond a table of %2")
                                 .arg(index)
                                 .arg(m_traits.size()));
        return true;
    }
    Trait trait;
    qsizetype ignored;
    if (!readUtf8Vr(trait.className, ignored))
        return false;
    if (header & 4)
        return m_in.fail(QStringLiteral("externalizable object of class \"%1\" has no reader")
                             .arg(trait.className.left(200)));
    trait.dynamic = header & 8;
    const quint32 sealedCount = header >> 4;
    if (!m_in.checkCount(sealedCount, 1, "sealed member list"))
        return false;
    trait.members.reserve(sealedCount);
    for (quint32 i = 0; i < sealedCount; ++i) {
        QString name;
        if (!readUtf8Vr(name, ignored))
            return false;
        trait.members.append(name);
    }
    index = m_traits.size();
    m_traits.push_back(std::move(trait));
    return true;
}

bool Amf3Decoder::readObject(QVariant &out, qsizetype &weight, int depth) {
    quint32 header;
    bool ref;
    std::size_t traitIndex;
    if (!readHeader(header, ref, out, weight, depth))
        return false;
    if (ref)
        return true;
    std::size_t slot;
    if (!m_objects.open(depth, m_in, slot) || !readTraits(header, traitIndex))
        return false;
    const Trait trait = m_traits[traitIndex]; // a copy: members may add traits
    QVariantMap map;
    for (const QString &name : trait.members) {
        QVariant value;
        qsizetype valueWeight;
        if (!readValue(value, valueWeight, depth + 1) ||
            !m_in.grow(weight, kNodeWeight + name.size() + valueWeight))
            return false;
        map.insert(map.cend(), name, value);
    }
    if (trait.dynamic && !readDynamicMembers(map, weight, depth))
        return false;
    out = map;
    m_objects.close(slot, out, weight);
    return true;
}

bool Amf3Decoder::readVector(quint8 marker, QVariant &out, qsizetype &weight, int depth) {
    quint32 header;
    bool ref;
    quint8 fixedLength;
    if (!readHeader(header, ref, out, weight, depth))
        return false;
    if (ref)
        return true;
    std::size_t slot;
    if (!m_objects.open(depth, m_in, slot) || !m_in.u8(fixedLength))
        return false;
    const quint32 count = header >> 1;

    QVariantList list;
    if (marker == amf3::VectorObject) {
        QString typeName;
        qsizetype ignored;
        if (!readUtf8Vr(typeName, ignored) || !m_in.checkCount(count, 1, "vector"))
            return false;
        list.reserve(count);
        for (quint32 i = 0; i < count; ++i) {
            QVariant value;
            qsizetype valueWeight;
            if (!readValue(value, valueWeight, depth + 1) || !m_in.grow(weight, valueWeight))
                return false;
            list.append(value);
        }
    } else {
        const qsizetype size = marker == amf3::VectorDouble ? 8 : 4;
        QByteArrayView items;
        if (!m_in.checkCount(count, size, "vector") || !m_in.bytes(count * size, items) ||
            !m_in.grow(weight, qsizetype(count) * kNodeWeight))
            return false;
        list.reserve(count);
        for (const char *p = items.data(); p < items.data() + items.size(); p += size) {
            if (marker == amf3::VectorInt)
                list.append(qFromBigEndian<qint32>(p));
            else if (marker == amf3::VectorUint)
                list.append(qFromBigEndian<quint32>(p));
            else
                list.append(std::bit_cast<double>(qFromBigEndian<quint64>(p)));
        }
    }
    out = list;
    m_objects.close(slot, out, weight);
    return true;
}

bool Amf3Decoder::readDictionary(QVariant &out, qsizetype &weight, int depth) {
    quint32 header;
    bool ref;
    quint8 weakKeys;
    if (!readHeader(header, ref, out, weight, depth))
        return false;
    if (ref)
        return true;
    const quint32 count = header >> 1;
    // A key and a value take at least two bytes.
    std::size_t slot;
    if (!m_objects.open(depth, m_in, slot) || !m_in.u8(weakKeys) ||
        !m_in.checkCount(count, 2, "dictionary"))
        return false;
    QVariantMap map;
    for (quint32 i = 0; i < count; ++i) {
        QVariant key, value;
        qsizetype keyWeight, valueWeight;
        if (!readValue(key, keyWeight, depth + 1) || !m_in.grow(weight, keyWeight) ||
            !readValue(value, valueWeight, depth + 1) || !m_in.grow(weight, valueWeight))
            return false;
        // Keys that are objects become JSON text, which escaping can make several times
        // larger than the key; dictionaries keyed by such texts would double at each level.
        const bool complex =
            key.typeId() == QMetaType::QVariantMap || key.typeId() == QMetaType::QVariantList;
        if (complex && keyWeight > kMaxComplexKeyWeight)
            return m_in.fail(QStringLiteral("dictionary key of %1 bytes").arg(keyWeight));
        QString text = keyText(key);
        if (!m_in.grow(weight, text.size()))
            return false;
        map.insert(std::move(text), value);
    }
    out = map;
    m_objects.close(slot, out, weight);
    return true;
}

} // namespace protocol
