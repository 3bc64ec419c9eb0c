#pragma once

#include "protocol/Limits.h"
#include "protocol/Result.h"

#include <QByteArray>
#include <QByteArrayView>

#include <zlib.h>

namespace protocol {

// Inflates zlib streams (RFC 1950) one after another with one zlib state and one output
// buffer, which are reset between streams instead of being allocated again: a command line
// carries two streams and a connection many lines. The state (7 KiB) is made on the first
// stream, so that a reader which never gets a line costs nothing.
class Inflater {
public:
    Inflater();
    ~Inflater();
    Q_DISABLE_COPY_MOVE(Inflater)

    // One complete stream. Fails on a damaged or truncated stream, on bytes after the stream's
    // end, and when the output would grow beyond maxOutput bytes (checked while inflating, so
    // a zlib bomb never gets allocated).
    Result<QByteArray> inflate(QByteArrayView data, qsizetype maxOutput = kMaxInflatedBytes);
    // The same into the inflater's buffer: valid until the next call.
    Result<QByteArrayView> inflateView(QByteArrayView data,
                                       qsizetype maxOutput = kMaxInflatedBytes);
    // The same appended to out (maxOutput counts this stream's bytes); gives their number.
    Result<qsizetype> inflateAppend(QByteArrayView data, QByteArray &out,
                                    qsizetype maxOutput = kMaxInflatedBytes);

private:
    // Writes the stream's bytes into out from base on; out ends where they end.
    bool run(QByteArrayView data, qsizetype maxOutput, QString &error, QByteArray &out,
             qsizetype base);

    z_stream m_zs{};
    bool m_ready = false;
    QByteArray m_out;
};

} // namespace protocol
