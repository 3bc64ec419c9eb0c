/*
 * Appends Qt values as AMF3 bytes to one buffer, and wraps encoder and decoder in free functions
 * for single calls. write() picks the wire form by type and calls itself for members and items, so
 * a tree goes out depth first in one pass. Texts and the anonymous object trait are remembered
 * between calls and later written as table indexes. The receiver therefore has to read values in
 * the order they were written and keep its tables exactly as long as the encoder does;
 * resetTables() marks the point where both start again.
 */
#include "protocol/Amf3Encoder.h"

#include "protocol/Amf3.h"
#include "protocol/WireWriter.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>

#include <cmath>

namespace protocol {

namespace {
// Texts and byte arrays carry a 28-bit length.
constexpr qsizetype kMaxInlineLength = 0x0FFFFFFF;

// Tells whether a number fits the integer form. out is assigned either way but means something
// only when the result is true.
bool asInteger(const QVariant &value, qint32 &out) {
    if (wire::isInteger(value)) {
        // Unsigned 64-bit values are compared unsigned: 2^64-1 read as signed would be -1 and pass
        // the range test.
        if (value.typeId() == QMetaType::ULong || value.typeId() == QMetaType::ULongLong) {
            const quint64 u = value.toULongLong();
            out = qint32(u);
            return u <= quint64(amf3::kIntMax);
        }
        const qint64 v = value.toLongLong();
        out = qint32(v);
        return v >= amf3::kIntMin && v <= amf3::kIntMax;
    }
    // Whole numbers held in a double go out as integers too, as the player does; -0 stays.
    const double d = value.toDouble();
    // Clamped before the cast, since converting an out-of-range double or a NaN to int is
    // undefined behaviour.
    out = std::isfinite(d) ? qint32(qBound<double>(amf3::kIntMin, d, amf3::kIntMax)) : 0;
    return std::isfinite(d) && d == std::trunc(d) && d >= amf3::kIntMin && d <= amf3::kIntMax &&
           !(d == 0 && std::signbit(d));
}
} // namespace

QByteArray Amf3Encoder::take() {
    QByteArray out;
    out.swap(m_out);
    return out;
}

// Bytes already in the buffer stay; the next object spells out its traits again.
void Amf3Encoder::resetTables() {
    m_strings.clear();
    m_objectCount = 0;
    m_anonymousTrait = -1;
    m_traitCount = 0;
}

void Amf3Encoder::writeU29(quint32 v) {
    wire::appendU29(m_out, v);
}

void Amf3Encoder::writeStringBody(const QString &text) {
    if (text.isEmpty()) {
        m_out.append(char(0x01)); // the empty text is never a reference
        return;
    }
    // An index is the text's place in order of first writing. "a" goes out first as 03 61; written
    // again, it is index 0, the single byte 00.
    const auto it = m_strings.constFind(text);
    if (it != m_strings.cend()) {
        writeU29(quint32(*it) << 1);
        return;
    }
    const QByteArray utf8 = text.toUtf8();
    if (utf8.size() > kMaxInlineLength) {
        // Not entered in the table, because the reader gives an empty text no index and later
        // references would shift.
        m_out.append(char(0x01)); // cannot be written; goes out empty
        return;
    }
    m_strings.insert(text, int(m_strings.size()));
    writeU29((quint32(utf8.size()) << 1) | 1);
    m_out.append(utf8);
}

void Amf3Encoder::writeText(const QString &text) {
    m_out.append(char(amf3::String));
    writeStringBody(text);
}

void Amf3Encoder::writeNumber(qint64 value) {
    if (value >= amf3::kIntMin && value <= amf3::kIntMax) {
        m_out.append(char(amf3::Integer));
        // Negative values are passed as two's complement, so -1 becomes 0xFFFFFFFF here.
        writeU29(quint32(qint32(value)));
    } else {
        m_out.append(char(amf3::Double));
        wire::appendDouble(m_out, double(value));
    }
}

void Amf3Encoder::writeBool(bool value) {
    m_out.append(char(value ? amf3::True : amf3::False));
}

void Amf3Encoder::writeObjectHeader() {
    noteObject();
    m_out.append(char(amf3::Object));
    if (m_anonymousTrait >= 0) {
        // The low bits 01 mean an object sent inline whose traits are a reference; trait 0 gives
        // 01.
        writeU29((quint32(m_anonymousTrait) << 2) | 0x01);
        return;
    }
    m_out.append(char(0x0B)); // inline traits, dynamic, no sealed members
    m_out.append(char(0x01)); // anonymous class
    // Set before any member is written, so an object nested in the first one already uses the
    // reference.
    m_anonymousTrait = m_traitCount++;
}

template <typename Map> void Amf3Encoder::writeMap(const Map &map) {
    writeObjectHeader();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (it.key().isEmpty())
            continue; // the empty name ends the member list
        writeStringBody(it.key());
        write(it.value());
    }
    m_out.append(char(0x01));
}

void Amf3Encoder::writeList(const QVariantList &list) {
    noteObject();
    m_out.append(char(amf3::Array));
    // The low bit marks an inline array rather than a reference: three items give 07.
    writeU29((quint32(list.size()) << 1) | 1);
    m_out.append(char(0x01)); // no associative part
    for (const QVariant &v : list)
        write(v);
}

void Amf3Encoder::write(const QVariant &value) {
    // Numbers are settled before the switch, which therefore has no numeric cases.
    if (wire::isNumber(value)) {
        qint32 i;
        if (asInteger(value, i)) {
            m_out.append(char(amf3::Integer));
            writeU29(quint32(i));
        } else {
            m_out.append(char(amf3::Double));
            wire::appendDouble(m_out, value.toDouble());
        }
        return;
    }
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        m_out.append(char(amf3::Null));
        return;
    case QMetaType::Bool:
        m_out.append(char(value.toBool() ? amf3::True : amf3::False));
        return;
    case QMetaType::QString:
        m_out.append(char(amf3::String));
        writeStringBody(value.toString());
        return;
    case QMetaType::QByteArray: {
        // Longer arrays are cut, so that the length shifted by one still fits in 29 bits.
        const QByteArray bytes = value.toByteArray().left(kMaxInlineLength);
        noteObject();
        m_out.append(char(amf3::ByteArray));
        writeU29((quint32(bytes.size()) << 1) | 1);
        m_out.append(bytes);
        return;
    }
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        noteObject();
        m_out.append(char(amf3::Date));
        m_out.append(char(0x01));
        wire::appendDouble(m_out, wire::dateToMs(value));
        return;
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
        writeList(value.toList());
        return;
    case QMetaType::QVariantMap:
        writeMap(value.toMap());
        return;
    case QMetaType::QVariantHash:
        writeMap(value.toHash());
        return;
    case QMetaType::QJsonValue:
        // Unwrapped and dispatched again, so JSON numbers also pass through asInteger().
        write(value.toJsonValue().toVariant());
        return;
    case QMetaType::QJsonObject:
        writeMap(value.toJsonObject().toVariantMap());
        return;
    case QMetaType::QJsonArray:
        writeList(value.toJsonArray().toVariantList());
        return;
    default:
        break;
    }
    if (value.canConvert<QString>()) {
        m_out.append(char(amf3::String));
        writeStringBody(value.toString());
    } else {
        m_out.append(char(amf3::Null));
    }
}

namespace amf3 {

QByteArray encode(const QVariant &value) {
    // A fresh encoder has empty tables, so the result can be decoded on its own.
    Amf3Encoder encoder;
    encoder.write(value);
    return encoder.take();
}

Result<QVariant> decode(QByteArrayView data, const DecodeLimits &limits) {
    Amf3Decoder decoder(data, limits);
    return decodeWhole(decoder, data, "amf3");
}

Result<Prefix> decodePrefix(QByteArrayView data, const DecodeLimits &limits) {
    Amf3Decoder decoder(data, limits);
    auto value = decoder.read();
    // The position is unspecified after a failed read, so the error returns before it is used.
    if (!value)
        return Result<Prefix>::failure(value.errorText());
    return Prefix{std::move(value).value(), decoder.position()};
}

Result<Amf3Document> decodeDocument(const QByteArray &data, const DecodeLimits &limits) {
    return Amf3Reader::decodeDocument(data, true, limits);
}

// Differs from decodeDocument() only in the flag; the document's consumed() tells where the value
// ended.
Result<Amf3Document> decodeDocumentPrefix(const QByteArray &data, const DecodeLimits &limits) {
    return Amf3Reader::decodeDocument(data, false, limits);
}

} // namespace amf3
} // namespace protocol
