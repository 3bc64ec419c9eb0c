/*
 * Turns a QVariant into AMF0 bytes by recursion: write() picks the marker from the value's type,
 * and writeList and writeMap call it again for their elements. Output gathers in m_out until
 * take(). Byte arrays go through m_amf3, whose output is appended behind a switch marker.
 */
#include "protocol/Amf0Encoder.h"

#include "protocol/Amf0.h"
#include "protocol/WireWriter.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>

namespace protocol {

QByteArray Amf0Encoder::take() {
    QByteArray out;
    // The swap leaves m_out empty for the next value; the AMF3 tables are not touched, so they
    // carry on until resetTables().
    out.swap(m_out);
    return out;
}

void Amf0Encoder::resetTables() {
    m_amf3.resetTables();
}

void Amf0Encoder::writeString(const QString &text) {
    const QByteArray utf8 = text.toUtf8();
    // The limit counts UTF-8 bytes, not characters: 30000 characters of three bytes each make
    // 90000 bytes and need the long form with its 32-bit length.
    if (utf8.size() <= 0xFFFF) {
        m_out.append(char(amf0::String));
        wire::appendU16(m_out, quint16(utf8.size()));
    } else {
        m_out.append(char(amf0::LongString));
        wire::appendU32(m_out, quint32(utf8.size()));
    }
    m_out.append(utf8);
}

void Amf0Encoder::writeAmf3(const QVariant &value) {
    m_out.append(char(amf0::AvmPlus));
    m_amf3.write(value);
    // The AMF3 encoder has its own buffer, so its bytes must be moved here directly behind the
    // marker, before more AMF0 output follows.
    m_out.append(m_amf3.take());
}

void Amf0Encoder::writeList(const QVariantList &list) {
    m_out.append(char(amf0::StrictArray));
    wire::appendU32(m_out, quint32(list.size()));
    for (const QVariant &v : list)
        write(v);
}

void Amf0Encoder::writeMap(const QVariantMap &map) {
    m_out.append(char(amf0::Object));
    // QVariantMap iterates in key order, so the members come out sorted by name. An entry whose
    // name is skipped loses its value too.
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const QByteArray key = it.key().toUtf8();
        // The empty name ends the object; names have a 16-bit length.
        if (key.isEmpty() || key.size() > 0xFFFF)
            continue;
        wire::appendU16(m_out, quint16(key.size()));
        m_out.append(key);
        write(it.value());
    }
    // An empty name and the end marker close the object: a map with "a" set to true becomes 03 00
    // 01 61 01 01 00 00 09.
    wire::appendU16(m_out, 0);
    m_out.append(char(amf0::ObjectEnd));
}

void Amf0Encoder::write(const QVariant &value) {
    // Numbers are handled before the switch because they all share one form, the double; integers
    // beyond 2^53 may be rounded.
    if (wire::isNumber(value)) {
        m_out.append(char(amf0::Number));
        wire::appendDouble(m_out, value.toDouble());
        return;
    }
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        m_out.append(char(amf0::Null));
        return;
    case QMetaType::Bool:
        m_out.append(char(amf0::Boolean));
        m_out.append(char(value.toBool() ? 1 : 0));
        return;
    case QMetaType::QString:
        writeString(value.toString());
        return;
    case QMetaType::QByteArray:
        writeAmf3(value); // AMF0 has no byte array
        return;
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        m_out.append(char(amf0::Date));
        wire::appendDouble(m_out, wire::dateToMs(value));
        wire::appendU16(m_out, 0);
        return;
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
        writeList(value.toList());
        return;
    case QMetaType::QJsonArray:
        writeList(value.toJsonArray().toVariantList());
        return;
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash:
        writeMap(value.toMap());
        return;
    case QMetaType::QJsonObject:
        writeMap(value.toJsonObject().toVariantMap());
        return;
    case QMetaType::QJsonValue:
        // The JSON wrapper is taken off and the plain value goes through write() again.
        write(value.toJsonValue().toVariant());
        return;
    default:
        break;
    }
    // Other types become text where Qt can convert them, else null. Something must be written in
    // either case, since writeList has already written its element count.
    if (value.canConvert<QString>())
        writeString(value.toString());
    else
        m_out.append(char(amf0::Null));
}

namespace amf0 {

QByteArray encode(const QVariant &value) {
    Amf0Encoder encoder;
    encoder.write(value);
    return encoder.take();
}

} // namespace amf0
} // namespace protocol
