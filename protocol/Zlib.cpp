/*
 * Compresses a buffer in one deflate call, and gives each inflation an Inflater of its own, so
 * neither direction carries state between calls.
 */
#include "protocol/Zlib.h"

#include "protocol/Inflater.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

namespace protocol::zlib {

QByteArray compress(QByteArrayView data, int level, int windowBits, int memLevel) {
    // avail_in is a uInt, so the cast below would cut a longer input short.
    if (data.size() > qsizetype(UINT_MAX))
        return {};
    z_stream zs{};
    if (deflateInit2(&zs, level, Z_DEFLATED, windowBits, memLevel, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    QByteArray out;
    // The worst case for these settings, so one Z_FINISH call has room to end the stream.
    out.resize(qsizetype(deflateBound(&zs, uLong(data.size()))));
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
    zs.avail_in = uInt(data.size());
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    zs.avail_out = uInt(out.size());
    const int rc = deflate(&zs, Z_FINISH);
    out.resize(qsizetype(zs.total_out));
    deflateEnd(&zs);
    return rc == Z_STREAM_END ? out : QByteArray();
}

Result<QByteArray> inflate(QByteArrayView data, qsizetype maxOutput) {
    return Inflater().inflate(data, maxOutput);
}

} // namespace protocol::zlib
