/*
 * Turns numbers and dates into the big-endian bytes of the wire, and sorts QVariants into those
 * that go out as numbers and those that do not. Each append works on the end of the caller's array
 * and keeps no state, so the order of calls is the order on the wire.
 */
#include "protocol/WireWriter.h"

#include <QtEndian>

#include <bit>
#include <cmath>

namespace protocol::wire {

void appendU16(QByteArray &out, quint16 v) {
    char buf[2];
    qToBigEndian(v, buf);
    out.append(buf, 2);
}

void appendU32(QByteArray &out, quint32 v) {
    char buf[4];
    qToBigEndian(v, buf);
    out.append(buf, 4);
}

void appendU29(QByteArray &out, quint32 v) {
    v &= 0x1FFFFFFF;
    if (v < 0x80) {
        out.append(char(v));
    } else if (v < 0x4000) {
        // The high 7 bits go first, and 0x80 marks that another byte follows: 300 (0x12C) becomes
        // 0x82 0x2C.
        out.append(char(0x80 | (v >> 7)));
        out.append(char(v & 0x7F));
    } else if (v < 0x200000) {
        out.append(char(0x80 | (v >> 14)));
        out.append(char(0x80 | ((v >> 7) & 0x7F)));
        out.append(char(v & 0x7F));
    } else {
        // The fourth byte carries 8 full bits, hence shifts of 22, 15 and 8: 0x200000 becomes 0x80
        // 0xC0 0x80 0x00.
        out.append(char(0x80 | (v >> 22)));
        out.append(char(0x80 | ((v >> 15) & 0x7F)));
        out.append(char(0x80 | ((v >> 8) & 0x7F)));
        out.append(char(v & 0xFF));
    }
}

void appendDouble(QByteArray &out, double v) {
    char buf[8];
    qToBigEndian(std::bit_cast<quint64>(v), buf);
    out.append(buf, 8);
}

double dateToMs(const QVariant &value) {
    // Pinned to UTC, as converting a QDate directly would take local midnight.
    const QDateTime when = value.typeId() == QMetaType::QDate ? value.toDate().startOfDay(Qt::UTC)
                                                              : value.toDateTime();
    return when.isValid() ? double(when.toMSecsSinceEpoch()) : std::nan("");
}

bool isInteger(const QVariant &value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

bool isNumber(const QVariant &value) {
    return isInteger(value) || value.typeId() == QMetaType::Double ||
           value.typeId() == QMetaType::Float;
}

} // namespace protocol::wire
