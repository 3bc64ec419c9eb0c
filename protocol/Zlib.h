#pragma once

#include "protocol/Limits.h"
#include "protocol/Result.h"

#include <QByteArray>
#include <QByteArrayView>

// zlib streams as RFC 1950 defines them (two-byte header, deflate data, Adler-32); this is
// not qCompress, which puts a length in front.
namespace protocol::zlib {

// windowBits (9..15) and memLevel (1..9) as deflateInit2 takes them: smaller ones need less
// memory for the compressor state (256 KiB at the defaults).
QByteArray compress(QByteArrayView data, int level = -1 /* Z_DEFAULT_COMPRESSION */,
                    int windowBits = 15, int memLevel = 8);

// Inflates one complete zlib stream. Fails on a damaged or truncated stream, on bytes after
// the stream's end, and when the output would grow beyond maxOutput bytes (checked while
// inflating, so a zlib bomb never gets allocated).
Result<QByteArray> inflate(QByteArrayView data, qsizetype maxOutput = kMaxInflatedBytes);

} // namespace protocol::zlib
