#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QVariant>

// Big-endian appends shared by the encoders.
namespace protocol::wire {

void appendU16(QByteArray &out, quint16 v);
void appendU32(QByteArray &out, quint32 v);
// AMF3's variable-length 29-bit integer (the bits above 29 are dropped).
void appendU29(QByteArray &out, quint32 v);
void appendDouble(QByteArray &out, double v);
// Milliseconds since 1970 of a QDateTime or QDate (UTC midnight); NaN when invalid.
double dateToMs(const QVariant &value);
// Integer and floating point types that the encoders write as numbers.
bool isNumber(const QVariant &value);
bool isInteger(const QVariant &value);

} // namespace protocol::wire
