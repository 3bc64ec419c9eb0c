#pragma once

#include "protocol/Limits.h"
#include "protocol/Result.h"

#include <QByteArray>
#include <QByteArrayView>

// zlib streams as RFC 1950 defines them (two-byte header, deflate data, Adler-32); this is
// not qCompress, which puts a length in front.
namespace protocol::zlib {

QByteArray compress(QByteArrayView data, int level = -1 /* Z_DEFAULT_COMPRESSION */);

// Inflates one complete zlib stream. Fails on a damaged or truncated stream, on bytes after
// the stream's end, and when the output would grow beyond maxOutput bytes (checked while
// inflating, so a zlib bomb never gets allocated).
Result<QByteArray> inflate(QByteArrayView data, qsizetype maxOutput = kMaxInflatedBytes);

} // namespace protocol::zlib
