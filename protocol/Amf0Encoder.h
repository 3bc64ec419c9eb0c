#pragma once

#include "protocol/Amf3Encoder.h"

#include <QByteArray>
#include <QVariant>

namespace protocol {

// Encodes Qt values as AMF0:
//   numbers -> number (double)   bool -> boolean   QString -> string, or long string above
//   65535 UTF-8 bytes   QVariantMap/QVariantHash/QJsonObject -> anonymous object
//   QVariantList/QStringList/QJsonArray -> strict array   invalid QVariant, nullptr -> null
//   QDateTime/QDate -> date (zone 0)   QByteArray -> switch to AMF3 and an AMF3 byte array
// writeAmf3 writes the AMF3 switch marker (0x11) and the value in AMF3, with an AMF3
// context kept until resetTables.
class Amf0Encoder {
public:
    void write(const QVariant &value);
    void writeAmf3(const QVariant &value);
    void writeUndefined() { m_out.append(char(0x06)); }

    const QByteArray &bytes() const { return m_out; }
    QByteArray take();
    void resetTables();

private:
    void writeString(const QString &text);
    void writeList(const QVariantList &list);
    void writeMap(const QVariantMap &map);

    QByteArray m_out;
    Amf3Encoder m_amf3;
};

} // namespace protocol
