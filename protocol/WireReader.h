#pragma once

#include "protocol/ErrorText.h"
#include "protocol/Result.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QVarLengthArray>
#include <QVariant>

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace protocol {

// Bounds-checked big-endian reads over hostile bytes, shared by the AMF0, AMF3 and packet
// readers. The first failure is kept (with the offset where it happened), its text written
// when someone reads it. The reads move a cursor and compare it with the end: no index is
// turned into a pointer per byte.
class WireReader {
public:
    WireReader(QByteArrayView data, const char *codec, qsizetype maxExpandedBytes = 0)
        : m_begin(data.data()), m_cur(data.data()), m_end(data.data() + data.size()),
          m_codec(codec), m_maxExpanded(maxExpandedBytes) {}

    QByteArrayView data() const { return QByteArrayView(m_begin, m_end - m_begin); }
    qsizetype position() const { return m_cur - m_begin; }
    void setPosition(qsizetype pos) { m_cur = m_begin + pos; }
    qsizetype left() const { return m_end - m_cur; }
    bool atEnd() const { return m_cur >= m_end; }
    void unread() { --m_cur; }
    // Offset of bytes handed out by bytes(), from the start of the data.
    quint32 offsetOf(QByteArrayView bytes) const { return quint32(bytes.data() - m_begin); }
    // Offsets and counts of the flat form are 32-bit; frames and inflated blobs are far below.
    bool offsetsFit() {
        return quint64(m_end - m_begin) < std::numeric_limits<quint32>::max() || tooLarge();
    }

    bool u8(quint8 &out) {
        if (m_cur == m_end)
            return truncated();
        out = quint8(*m_cur++);
        return true;
    }
    bool u16(quint16 &out);
    bool u32(quint32 &out);
    bool f64(double &out);
    bool bytes(qsizetype length, QByteArrayView &out) {
        if (length > m_end - m_cur)
            return beyondEnd(length);
        out = QByteArrayView(m_cur, length);
        m_cur += length;
        return true;
    }
    // A count of items that take at least itemBytes each must fit into what is left.
    bool checkCount(quint32 count, qsizetype itemBytes, const char *what) {
        return qsizetype(count) <= left() / itemBytes || tooMany(count, what);
    }

    // Adds to a size estimate of an expanded value, failing above the cap.
    bool grow(qsizetype &total, qsizetype add) {
        total += add;
        return total <= m_maxExpanded || expandsTooMuch();
    }

    bool fail(const QString &what);
    // The same with what written printf-style (ASCII; format a string literal), when the text
    // is read: most hostile input fails, and formatting costs more than the parse.
    bool failf(const char *format, ...) Q_ATTRIBUTE_FORMAT_PRINTF(2, 3);
    // "<table> reference <index> beyond a table of <size>" (no table name: "reference ...").
    bool beyondTable(const char *table, quint64 index, quint64 size);
    const QString &error() const { return m_error.text(); }
    // The same, not yet written: for passing it on.
    const ErrorText &errorText() const { return m_error; }
    ErrorText takeErrorText() { return std::exchange(m_error, ErrorText()); }
    void setError(const ErrorText &error) { m_error = error; }
    void setError(ErrorText &&error) { m_error = std::move(error); }
    void clearError() {
        if (!m_error.isEmpty())
            m_error = ErrorText();
    }

    // Dates travel as milliseconds since 1970 in a double; NaN and values beyond the
    // JavaScript range become an invalid QDateTime.
    static QDateTime dateFromMs(double ms);
    // An ASCII text written printf-style, made a QString in one go (QString::asprintf costs
    // more than the parse of a hostile value).
    static QString ascii(const char *format, ...) Q_ATTRIBUTE_FORMAT_PRINTF(1, 2);

private:
    // The failure paths, out of line so that the checks above stay small.
    bool truncated();
    bool beyondEnd(qsizetype length);
    bool tooMany(quint32 count, const char *what);
    bool expandsTooMuch();
    bool tooLarge();

    const char *m_begin;
    const char *m_cur;
    const char *m_end;
    const char *m_codec;
    qsizetype m_maxExpanded;
    ErrorText m_error;
};

// The complex values read so far, for references, and the nesting they make. A value is
// entered before its members are read (so indices follow the writer's order) and closed
// afterwards; a reference to an entry that is not closed is a cycle, which a tree cannot
// hold. Each entry keeps its height, so that a reference cannot nest a value deeper than the
// limit either (a shallow value referred to from deep inside another). Value is what a
// reference hands back: a QVariant for AMF0, a node index for the AMF3 reader.
template <typename Value> class ReferenceTable {
public:
    explicit ReferenceTable(int maxDepth) : m_maxDepth(maxDepth) {}

    // A container at depth (the top value is depth 1); fails beyond the depth limit.
    bool open(int depth, WireReader &in, std::size_t &slot) {
        if (depth > m_maxDepth)
            return in.failf("nesting deeper than %d", m_maxDepth);
        slot = std::size_t(m_entries.size());
        m_entries.push_back({{}, 0, 0, depth, m_deepest, false});
        m_deepest = depth;
        return true;
    }
    void close(std::size_t slot, const Value &value, qsizetype weight) {
        Entry &entry = m_entries[slot];
        entry.value = value;
        entry.weight = weight;
        entry.height = m_deepest - entry.depth + 1;
        entry.complete = true;
        m_deepest = std::max(entry.outerDeepest, m_deepest);
    }
    // A value without members (byte array, date, XML).
    void add(const Value &value, qsizetype weight) {
        m_entries.push_back({value, weight, 0, 0, 0, true});
    }
    // The value of entry index placed at depth; fills value and weight, or fails on the reader.
    bool get(quint32 index, int depth, WireReader &in, Value &value, qsizetype &weight) {
        if (index >= quint32(m_entries.size()))
            return in.beyondTable(nullptr, index, quint64(m_entries.size()));
        const Entry &entry = m_entries[index];
        if (!entry.complete)
            return in.failf("reference %u to a value that contains it", index);
        if (entry.height > 0 && depth + entry.height - 1 > m_maxDepth)
            return in.failf("reference %u nests deeper than %d", index, m_maxDepth);
        placed(depth, entry.height);
        value = entry.value;
        weight = entry.weight;
        return true;
    }
    // A value of the given height was placed at depth by other means (AMF3 inside AMF0).
    void placed(int depth, int height) {
        if (height > 0)
            m_deepest = std::max(m_deepest, depth + height - 1);
    }

    // Deepest container level reached since resetDeepest.
    int deepest() const { return m_deepest; }
    void resetDeepest() { m_deepest = 0; }
    std::size_t size() const { return std::size_t(m_entries.size()); }
    void clear() { m_entries.clear(); }

private:
    struct Entry {
        Value value;
        qsizetype weight = 0;
        int height = 0;
        int depth = 0; // while open: where it stands and the deepest level outside it
        int outerDeepest = 0;
        bool complete = false;
    };
    int m_maxDepth;
    int m_deepest = 0;
    QVarLengthArray<Entry, 32> m_entries; // inline for a small value's containers
};

// Size estimate of an expanded value (see DecodeLimits::maxExpandedBytes): a node costs this
// much plus the length of its text or bytes.
inline constexpr qsizetype kNodeWeight = 16;

} // namespace protocol

namespace protocol {

// Runs an AMF decoder over data and requires the value to fill it.
template <typename Decoder>
Result<QVariant> decodeWhole(Decoder &decoder, QByteArrayView data, const char *codec) {
    auto value = decoder.read();
    if (value && !decoder.atEnd())
        return Result<QVariant>::failure(
            ErrorText::atf(codec, decoder.position(), "%lld bytes after the value",
                           qlonglong(data.size() - decoder.position())));
    return value;
}

} // namespace protocol
