#include "protocol/FrameReader.h"

#include "protocol/Amf3.h"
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
    QList<Event> events;
    if (m_failed)
        return events;
    m_buffer.append(data);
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
                ev.error = QStringLiteral("frame length %1 outside 0..%2")
                               .arg(length)
                               .arg(m_maxFrameBytes);
                ev.fatal = true;
                events.append(ev);
                m_failed = true;
                m_buffer.clear();
                m_start = 0;
                return events;
            }
            m_frameLength = length;
            m_lengthPending = true;
        }
        if (m_lengthPending && m_buffer.size() - m_start >= m_frameLength) {
            const QByteArrayView body = QByteArrayView(m_buffer).sliced(m_start, m_frameLength);
            m_start += m_frameLength;
            m_lengthPending = false;
            took = true;
            Event ev;
            auto decoded = amf3::decodePrefix(body, m_limits);
            if (decoded) {
                ev.value = std::move(decoded)->value;
            } else {
                ev.kind = Event::DecodeError;
                ev.error = decoded.error();
            }
            events.append(std::move(ev));
        }
        if (!took)
            break;
    }
    if (m_start > 0) {
        m_buffer.remove(0, m_start);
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
