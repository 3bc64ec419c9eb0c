#include "protocol/CommandLineReader.h"

namespace protocol {

CommandLineReader::CommandLineReader(qsizetype maxLineBytes, DecodeLimits limits)
    : m_maxLineBytes(maxLineBytes), m_limits(limits) {}

void CommandLineReader::reset() {
    m_buffer.clear();
    m_start = 0;
    m_scanned = 0;
    m_failed = false;
}

QList<CommandLineReader::Event> CommandLineReader::feed(QByteArrayView data) {
    QList<Event> events;
    if (m_failed)
        return events;
    m_buffer.append(data);
    while (true) {
        const qsizetype end = m_buffer.indexOf('\n', m_start + m_scanned);
        if (end < 0) {
            m_scanned = m_buffer.size() - m_start;
            if (m_scanned > m_maxLineBytes) {
                // No end in sight: the next line cannot be found without buffering without limit.
                events.append(
                    {false,
                     {},
                     QStringLiteral("command line longer than %1 bytes").arg(m_maxLineBytes)});
                m_failed = true;
                m_buffer.clear();
                m_start = m_scanned = 0;
                return events;
            }
            break;
        }
        QByteArrayView line = QByteArrayView(m_buffer).sliced(m_start, end - m_start);
        m_start = end + 1;
        m_scanned = 0;
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue; // blank lines carry nothing
        if (line.size() > m_maxLineBytes) {
            events.append(
                {false,
                 {},
                 QStringLiteral("command line longer than %1 bytes").arg(m_maxLineBytes)});
            continue;
        }
        auto decoded = decodeCommandLine(line, m_inflater, m_limits);
        if (decoded)
            events.append({true, std::move(decoded).value(), {}});
        else
            events.append({false, {}, decoded.error()});
    }
    if (m_start > 0) {
        m_buffer.remove(0, m_start);
        m_start = 0;
    }
    return events;
}

} // namespace protocol
