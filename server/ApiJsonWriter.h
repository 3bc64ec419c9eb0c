#pragma once

#include <QByteArray>
#include <QStringView>
#include <QVariant>

#include <array>

// Writes JSON as UTF-8 straight into a buffer, with the commas between members and elements,
// for answers that are too hot to build as QJsonObject first. A text reads back, through
// QJsonDocument, as the same text; a value as QJsonValue::fromVariant would have made it.
class ApiJsonWriter {
public:
    explicit ApiJsonWriter(QByteArray &out) : m_out(out) {}

    void beginObject() { open('{'); }
    void endObject() { close('}'); }
    void beginArray() { open('['); }
    void endArray() { close(']'); }
    // Goes on inside an object whose opening and first members are written elsewhere.
    void continueObject();

    // The next member's name; keys of an object are the caller's to keep unique.
    void key(QLatin1StringView name);
    void value(qint64 number);
    void value(QStringView text);
    void value(const QVariant &value);
    // A text given as UTF-8; false, with nothing written, when it is not valid UTF-8.
    bool utf8Value(QByteArrayView text);

    // JSON written elsewhere, appended as it is: no comma is put before it.
    void raw(QByteArrayView json) { m_out.append(json); }

    // text quoted and escaped, appended to out.
    static void appendString(QByteArray &out, QStringView text);
    // The same for a text in UTF-8, which must be valid: false, with out unchanged, if not.
    static bool appendUtf8String(QByteArray &out, QByteArrayView text);

private:
    static constexpr int kMaxDepth = 16;

    void open(char bracket);
    void close(char bracket);
    // The comma before an element or member that is not the first.
    void separate();

    QByteArray &m_out;
    std::array<bool, kMaxDepth> m_first{};
    int m_depth = 0;
    bool m_afterKey = false;
};
