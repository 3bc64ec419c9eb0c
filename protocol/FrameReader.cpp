#include "protocol/FrameReader.h"

#include "protocol/Amf3.h"
#include "protocol/Amf3Reader.h"
#include "protocol/WireWriter.h"

#include <QtEndian>

#include <charconv>

namespace protocol {

namespace {

// A body up to this long gets its room as soon as its length is read: it comes in one buffer
// without regrowing, and a length that is a lie ties up no more than this until bytes arrive.
// Larger bodies grow as they come: room for all of one at once measured slower (the list of
// 1,000 kept messages).
constexpr qsizetype kBodyReserve = 16 * 1024;

// "frame length <length> outside 0..<max>", without printf: a stream of noise ends in it.
QString lengthError(qint32 length, qsizetype max) {
    char text[64] = "frame length ";
    char *end = text + sizeof text;
    char *p = std::to_chars(text + 13, end, length).ptr;
    for (const char c : QByteArrayView(" outside 0.."))
        *p++ = c;
    p = std::to_chars(p, end, qlonglong(max)).ptr;
    return QString::fromLatin1(text, p - text);
}

} // namespace

FrameReader::FrameReader(qsizetype maxFrameBytes, DecodeLimits limits)
    : m_maxFrameBytes(maxFrameBytes), m_limits(limits) {}

void FrameReader::reset() {
    m_buffer.clear();
    m_start = 0;
    m_frameLength = 0;
    m_lengthPending = false;
    m_failed = false;
}

QList<FrameReader::Event> FrameReader::feed(QByteArrayView data) {
    if (m_failed)
        return {};
    if (m_buffer.isEmpty() && !m_lengthPending && data.size() >= 4) {
        // A piece that starts a frame: room for all of it at once, not first for the piece.
        const qint32 length = qFromBigEndian<qint32>(data.data());
        if (length >= 0 && length <= kBodyReserve && length <= m_maxFrameBytes)
            m_buffer.reserve(qMax(data.size(), 4 + qsizetype(length)));
    }
    m_buffer.append(data);
    // Most pieces of a stream complete neither a length nor a body: they only wait.
    const qsizetype buffered = m_buffer.size() - m_start;
    if (m_lengthPending ? buffered < m_frameLength : buffered <= 4)
        return {};
    return takeFrames();
}

qsizetype FrameReader::countEvents() const {
    qsizetype events = 0;
    qsizetype pos = m_start;
    qint32 length = m_frameLength;
    bool pending = m_lengthPending;
    while (true) {
        if (!pending && m_buffer.size() - pos > 4) {
            length = qFromBigEndian<qint32>(m_buffer.constData() + pos);
            pos += 4;
            pending = true;
            if (length < 0 || length > m_maxFrameBytes)
                return events + 1;
        }
        if (!pending || m_buffer.size() - pos < length)
            return events;
        ++events;
        pos += length;
        pending = false;
    }
}

QList<FrameReader::Event> FrameReader::takeFrames() {
    QList<Event> events;
    // An event holds a whole document: the list is made once, at its size (most feeds of a
    // stream in small pieces complete nothing and need none).
    if (const qsizetype count = countEvents(); count > 0)
        events.reserve(count);
    while (true) {
        bool took = false;
        // More than 4 bytes, not 4: a length alone waits for its body to start.
        if (!m_lengthPending && m_buffer.size() - m_start > 4) {
            const qint32 length = qFromBigEndian<qint32>(m_buffer.constData() + m_start);
            m_start += 4;
            took = true;
            if (length < 0 || length > m_maxFrameBytes) {
                // Without a trustworthy length the next frame cannot be found. Made in the
                // list: an event on the stack would make every call's frame large.
                Event &ev = events.emplace_back();
                ev.kind = Event::DecodeError;
                ev.error = lengthError(length, m_maxFrameBytes);
                ev.fatal = true;
                m_failed = true;
                m_buffer.clear();
                m_start = 0;
                return events;
            }
            m_frameLength = length;
            m_lengthPending = true;
        }
        if (m_lengthPending && m_buffer.size() - m_start >= m_frameLength) {
            Event &ev = events.emplace_back();
            // The document keeps the buffer: later appends and removals copy it, never this.
            if (!Amf3Reader::decodeInto(ev.document, m_buffer, false, m_limits, ev.error, m_start,
                                        m_frameLength))
                ev.kind = Event::DecodeError;
            m_start += m_frameLength;
            m_lengthPending = false;
            took = true;
        }
        if (!took)
            break;
    }
    // Room for the rest of a body whose length is known, so that it arrives without regrowing.
    const qsizetype room = m_lengthPending && m_frameLength <= kBodyReserve ? m_frameLength : 0;
    if (m_start > 0) {
        // Documents may share the buffer: what is left is copied then, not the whole buffer.
        if (m_start == m_buffer.size()) {
            m_buffer = QByteArray();
        } else if (m_buffer.isDetached()) {
            m_buffer.remove(0, m_start);
        } else {
            QByteArray rest;
            rest.reserve(qMax(m_buffer.size() - m_start, room));
            rest.append(QByteArrayView(m_buffer).sliced(m_start));
            m_buffer = std::move(rest);
        }
        m_start = 0;
    }
    if (m_buffer.capacity() < room && m_buffer.isDetached())
        m_buffer.reserve(room);
    return events;
}

QByteArray encodeFrameBody(QByteArrayView body) {
    QByteArray frame;
    frame.reserve(4 + body.size());
    wire::appendU32(frame, quint32(body.size()));
    frame.append(body);
    return frame;
}

QByteArray encodeActionFrame(int actionCode, const QStringList &texts) {
    const auto appendText = [](QByteArray &out, QByteArrayView utf8) {
        wire::appendU29(out, (quint32(utf8.size()) << 1) | 1);
        out.append(utf8);
    };
    QByteArray body;
    body.reserve(32 + texts.size() * 48);
    // An anonymous dynamic object, its members in key order.
    body.append("\x0A\x0B\x01", 3);
    appendText(body, "ActionCode");
    body.append(char(amf3::Integer));
    wire::appendU29(body, quint32(actionCode));
    appendText(body, "Body");
    body.append(char(amf3::Array));
    wire::appendU29(body, (quint32(texts.size()) << 1) | 1);
    body.append(char(0x01)); // no associative members
    for (const QString &text : texts) {
        body.append(char(amf3::String));
        appendText(body, text.toUtf8());
    }
    body.append(char(0x01)); // end of the dynamic members
    return encodeFrameBody(body);
}

QByteArray encodeFrame(const QVariant &value) {
    return encodeFrameBody(amf3::encode(value));
}

} // namespace protocol
