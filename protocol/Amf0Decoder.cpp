#include "protocol/Amf0Decoder.h"

#include "protocol/Amf0.h"

namespace protocol {

Amf0Decoder::Amf0Decoder(QByteArrayView data, DecodeLimits limits)
    : m_in(data, "amf0", limits.maxExpandedBytes), m_limits(limits), m_objects(limits.maxDepth) {}

void Amf0Decoder::resetTables() {
    m_objects.clear();
    m_amf3.reset();
}

Result<QVariant> Amf0Decoder::read() {
    QVariant value;
    qsizetype weight = 0;
    m_in.clearError();
    m_objects.resetDeepest();
    if (!readValue(value, weight, 1))
        return Result<QVariant>::failure(m_in.error());
    m_lastWeight = weight;
    return value;
}

bool Amf0Decoder::readUtf8(quint32 length, QString &out) {
    QByteArrayView bytes;
    if (!m_in.bytes(length, bytes))
        return false;
    out = QString::fromUtf8(bytes);
    return true;
}

bool Amf0Decoder::readPairs(QVariantMap &map, qsizetype &weight, int depth) {
    while (true) {
        quint16 keyLength;
        QString key;
        if (!m_in.u16(keyLength) || !readUtf8(keyLength, key))
            return false;
        if (key.isEmpty()) {
            quint8 end = 0;
            if (!m_in.u8(end))
                return false;
            if (end == amf0::ObjectEnd)
                return true;
            // Some writers use the empty name as a real key; take it as one.
            m_in.unread();
        }
        QVariant value;
        qsizetype valueWeight;
        if (!readValue(value, valueWeight, depth + 1) ||
            !m_in.grow(weight, kNodeWeight + key.size() + valueWeight))
            return false;
        map.insert(map.cend(), key, value); // writers mostly send keys in order
    }
}

bool Amf0Decoder::readAmf3(QVariant &out, qsizetype &weight, int depth) {
    if (!m_amf3)
        m_amf3 = std::make_unique<Amf3Decoder>(m_in.data(), m_limits);
    m_amf3->setPosition(m_in.position());
    m_amf3->setBaseDepth(depth - 1);
    auto value = m_amf3->read();
    m_in.setPosition(m_amf3->position());
    if (!value) {
        m_in.setError(value.error());
        return false;
    }
    out = std::move(value).value();
    weight = m_amf3->lastExpandedBytes();
    m_objects.placed(depth, m_amf3->lastHeight());
    return true;
}

bool Amf0Decoder::readValue(QVariant &out, qsizetype &weight, int depth) {
    quint8 marker = 0;
    if (!m_in.u8(marker))
        return false;
    weight = kNodeWeight;
    std::size_t slot = 0;

    switch (marker) {
    case amf0::Number: {
        double d;
        if (!m_in.f64(d))
            return false;
        out = d;
        return true;
    }
    case amf0::Boolean: {
        quint8 b = 0;
        if (!m_in.u8(b))
            return false;
        out = b != 0;
        return true;
    }
    case amf0::String:
    case amf0::LongString:
    case amf0::XmlDocument: {
        quint32 length;
        quint16 shortLength;
        QString s;
        if (marker == amf0::String) {
            if (!m_in.u16(shortLength))
                return false;
            length = shortLength;
        } else if (!m_in.u32(length)) {
            return false;
        }
        if (!readUtf8(length, s))
            return false;
        out = s;
        weight += s.size();
        return true;
    }
    case amf0::Null:
        out = QVariant::fromValue(nullptr);
        return true;
    case amf0::Undefined:
    case amf0::Unsupported:
        out = QVariant();
        return true;
    case amf0::Reference: {
        quint16 index;
        return m_in.u16(index) && m_objects.get(index, depth, m_in, out, weight);
    }
    case amf0::Object:
    case amf0::EcmaArray:
    case amf0::TypedObject: {
        if (marker == amf0::EcmaArray) {
            quint32 countHint; // not trusted: the pairs end with the end marker
            if (!m_in.u32(countHint))
                return false;
        } else if (marker == amf0::TypedObject) {
            quint16 nameLength;
            QString className;
            if (!m_in.u16(nameLength) || !readUtf8(nameLength, className))
                return false;
        }
        QVariantMap map;
        if (!m_objects.open(depth, m_in, slot) || !readPairs(map, weight, depth))
            return false;
        out = map;
        m_objects.close(slot, out, weight);
        return true;
    }
    case amf0::StrictArray: {
        quint32 count;
        if (!m_in.u32(count) || !m_in.checkCount(count, 1, "strict array") ||
            !m_objects.open(depth, m_in, slot))
            return false;
        QVariantList list;
        list.reserve(count);
        for (quint32 i = 0; i < count; ++i) {
            QVariant value;
            qsizetype valueWeight;
            if (!readValue(value, valueWeight, depth + 1) || !m_in.grow(weight, valueWeight))
                return false;
            list.append(value);
        }
        out = list;
        m_objects.close(slot, out, weight);
        return true;
    }
    case amf0::Date: {
        double ms;
        quint16 zone; // obsolete, writers put 0; the time is UTC
        if (!m_in.f64(ms) || !m_in.u16(zone))
            return false;
        out = WireReader::dateFromMs(ms);
        return true;
    }
    case amf0::AvmPlus:
        return readAmf3(out, weight, depth);
    case amf0::ObjectEnd:
        m_in.unread();
        return m_in.fail(QStringLiteral("object end marker outside an object"));
    default:
        m_in.unread();
        return m_in.fail(
            QStringLiteral("unsupported marker 0x%1").arg(marker, 2, 16, QLatin1Char('0')));
    }
}

namespace amf0 {

Result<QVariant> decode(QByteArrayView data, const DecodeLimits &limits) {
    Amf0Decoder decoder(data, limits);
    return decodeWhole(decoder, data, "amf0");
}

} // namespace amf0
} // namespace protocol
