#pragma once

#include "protocol/Amf3Decoder.h"
#include "protocol/Limits.h"
#include "protocol/Result.h"

#include <QByteArrayView>
#include <QVariant>

#include <memory>
#include <vector>

namespace protocol {

// Decodes AMF0 values from hostile bytes, enough for remoting packets.
//   number -> double        boolean -> bool         string, long string -> QString
//   object, typed object, ECMA array -> QVariantMap (class name not kept)
//   null -> QVariant::fromValue(nullptr)            undefined, unsupported -> QVariant()
//   reference -> the referred value (a reference to a value still being decoded is an error)
//   strict array -> QVariantList                    date -> QDateTime (UTC; zone ignored)
//   XML document -> QString
//   avmplus (0x11) -> the AMF3 value that follows, decoded with an AMF3 context that is kept
//       until resetTables (one per remoting header or body, as BlazeDS does)
//   movie clip, record set, object end out of place, unknown markers -> error
class Amf0Decoder {
public:
    explicit Amf0Decoder(QByteArrayView data, DecodeLimits limits = {});

    Result<QVariant> read();

    qsizetype position() const { return m_pos; }
    void setPosition(qsizetype pos) { m_pos = pos; }
    bool atEnd() const { return m_pos >= m_data.size(); }
    // Fresh AMF0 and AMF3 reference tables.
    void resetTables();

private:
    struct Entry {
        QVariant value;
        qsizetype weight = 0;
        bool complete = false;
    };
    bool readValue(QVariant &out, qsizetype &weight, int depth);
    bool readU8(quint8 &out);
    bool readU16(quint16 &out);
    bool readU32(quint32 &out);
    bool readDouble(double &out);
    bool readUtf8(quint32 length, QString &out);
    bool readPairs(QVariantMap &map, qsizetype &weight, int depth);
    bool addWeight(qsizetype &total, qsizetype add);
    bool fail(const QString &what);

    QByteArrayView m_data;
    DecodeLimits m_limits;
    qsizetype m_pos = 0;
    QString m_error;
    std::vector<Entry> m_objects;
    std::unique_ptr<Amf3Decoder> m_amf3;
};

} // namespace protocol
