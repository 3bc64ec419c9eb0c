#pragma once

#include "protocol/CommandLine.h"
#include "protocol/Inflater.h"
#include "protocol/Limits.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

namespace protocol {

// Cuts a server's incoming byte stream into command lines (ended by LF, CR before it
// optional) and decodes each. A line that fails to decode is consumed and reported; reading
// goes on with the next line. A line longer than maxLineBytes without its LF cannot be
// buffered: the reader reports it and stops (failed()), so the caller closes the connection.
class CommandLineReader {
public:
    struct Event {
        bool ok = false;
        CommandLine command; // when ok
        QString error;       // when !ok
    };

    explicit CommandLineReader(qsizetype maxLineBytes = 4 * kMaxInflatedBytes / 3 + 64,
                               DecodeLimits limits = {});

    // Adds bytes and returns one event per complete line, in stream order.
    QList<Event> feed(QByteArrayView data);

    bool failed() const { return m_failed; }
    qsizetype bufferedBytes() const { return m_buffer.size(); }
    void reset();

private:
    qsizetype m_maxLineBytes;
    DecodeLimits m_limits;
    Inflater m_inflater;     // one zlib state for every line of the stream
    QByteArray m_buffer;     // an unfinished line, all that is kept between feeds
    qsizetype m_scanned = 0; // bytes of it already known to hold no LF
    bool m_failed = false;
};

} // namespace protocol
