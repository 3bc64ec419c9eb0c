#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>

namespace protocol {

// Encodes Qt values as AMF3, the way the application and the local server send them:
//   QVariantList, QStringList, QJsonArray     -> dense array (empty list: 09 01 01)
//   integer types, and doubles holding a whole number, within -2^28 .. 2^28-1
//                                             -> integer; other numbers -> double
//   QString                                   -> string, with the string reference table
//   bool -> false/true;  invalid QVariant, nullptr, QJsonValue null -> null
//   QVariantMap, QVariantHash, QJsonObject    -> anonymous dynamic object (members in key
//                                                order; empty keys cannot be written in
//                                                AMF3 and are skipped); later objects
//                                                use a trait reference
//   QByteArray -> byte array;  QDateTime, QDate -> date
//   anything else that converts to text -> string; otherwise null
// Objects are always written inline (no object references): QVariant has no identity.
// Reference tables live as long as the encoder (or until resetTables).
class Amf3Encoder {
public:
    void write(const QVariant &value);

    // The same without building variants, for frames written often: an object's members must
    // come in key order, as a QVariantMap's do, for the bytes to be the same.
    void beginObject() { writeObjectHeader(); }
    void writeKey(const QString &key) { writeStringBody(key); }
    void endObject() { m_out.append(char(0x01)); }
    void writeText(const QString &text);
    void writeNumber(qint64 value);
    void writeBool(bool value);

    const QByteArray &bytes() const { return m_out; }
    // Hands out the bytes written so far and empties the buffer; tables are kept.
    QByteArray take();
    void resetTables();

private:
    void writeU29(quint32 value);
    void writeStringBody(const QString &text); // U29S-ref or inline, no marker
    void writeList(const QVariantList &list);
    template <typename Map> void writeMap(const Map &map);
    void writeObjectHeader();
    void noteObject() { ++m_objectCount; }

    QByteArray m_out;
    QHash<QString, int> m_strings;
    int m_objectCount = 0;
    int m_anonymousTrait = -1; // index of the anonymous dynamic trait once written
    int m_traitCount = 0;
};

} // namespace protocol
