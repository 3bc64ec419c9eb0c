#include "protocol/FrameReader.h"

#include "protocol/Amf3.h"
#include "protocol/Amf3Reader.h"
#include "protocol/WireWriter.h"

#include <QtEndian>

namespace protocol {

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
    m_buffer.append(data);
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
    // An event holds a whole document: the list is made once, at its size.
    events.reserve(countEvents());
    while (true) {
        bool took = false;
        // More than 4 bytes, not 4: a length alone waits for its body to start.
        if (!m_lengthPending && m_buffer.size() - m_start > 4) {
            const qint32 length = qFromBigEndian<qint32>(m_buffer.constData() + m_start);
            m_start += 4;
            took = true;
            if (length < 0 || length > m_maxFrameBytes) {
                // Without a trustworthy length the next frame cannot be found.
                Event ev;
                ev.kind = Event::DecodeError;
                ev.error = WireReader::ascii("frame length %d outside 0..%lld", length,
                                             qlonglong(m_maxFrameBytes));
                ev.fatal = true;
                events.append(std::move(ev));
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
    if (m_start > 0) {
        // Documents may share the buffer: what is left is copied then, not the whole buffer.
        if (m_start == m_buffer.size())
            m_buffer = QByteArray();
        else if (m_buffer.isDetached())
            m_buffer.remove(0, m_start);
        else
            m_buffer = m_buffer.sliced(m_start);
        m_start = 0;
    }
    return events;
}

QByteArray encodeFrameBody(QByteArrayView body) {
    QByteArray frame;
    frame.reserve(4 + body.size());
    wire::appendU32(frame, quint32(body.size()));
    frame.append(body);
    return frame;
}

QByteArray encodeFrame(const QVariant &value) {
    return encodeFrameBody(amf3::encode(value));
}

} // namespace protocol
