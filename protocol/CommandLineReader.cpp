#include "protocol/CommandLineReader.h"

namespace protocol {

CommandLineReader::CommandLineReader(qsizetype maxLineBytes, DecodeLimits limits)
    : m_maxLineBytes(maxLineBytes), m_limits(limits) {}

void CommandLineReader::reset() {
    m_buffer.clear();
    m_scanned = 0;
    m_failed = false;
}

QList<CommandLineReader::Event> CommandLineReader::feed(QByteArrayView data) {
    QList<Event> events;
    if (m_failed)
        return events;
    // With nothing buffered, lines are cut from data itself and only an unfinished last line is
    // kept: most reads bring whole lines, which are then not copied first.
    const bool direct = m_buffer.isEmpty();
    if (!direct)
        m_buffer.append(data);
    const QByteArrayView buffer = direct ? data : QByteArrayView(m_buffer);
    qsizetype start = 0;
    qsizetype scanned = direct ? 0 : m_scanned;
    while (true) {
        const qsizetype end = buffer.indexOf('\n', start + scanned);
        if (end < 0) {
            scanned = buffer.size() - start;
            if (scanned > m_maxLineBytes) {
                // No end in sight: the next line cannot be found without buffering without limit.
                events.append(
                    {false,
                     {},
                     QStringLiteral("command line longer than %1 bytes").arg(m_maxLineBytes)});
                m_failed = true;
                m_buffer.clear();
                m_scanned = 0;
                return events;
            }
            break;
        }
        QByteArrayView line = buffer.sliced(start, end - start);
        start = end + 1;
        scanned = 0;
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
    if (direct)
        m_buffer = buffer.sliced(start).toByteArray();
    else if (start > 0)
        m_buffer.remove(0, start);
    m_scanned = scanned;
    return events;
}

} // namespace protocol
