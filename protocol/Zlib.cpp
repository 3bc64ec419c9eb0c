#include "protocol/Zlib.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

namespace protocol::zlib {

QByteArray compress(QByteArrayView data, int level) {
    if (data.size() > qsizetype(UINT_MAX))
        return {};
    z_stream zs{};
    if (deflateInit(&zs, level) != Z_OK)
        return {};
    QByteArray out;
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
    using R = Result<QByteArray>;
    if (data.size() > qsizetype(UINT_MAX))
        return R::failure(QStringLiteral("zlib: input too large"));
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        return R::failure(QStringLiteral("zlib: cannot initialise"));
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
    zs.avail_in = uInt(data.size());

    QByteArray out;
    // Grow in steps so that a small blob never reserves the whole cap up front.
    qsizetype capacity = std::min<qsizetype>(std::max<qsizetype>(data.size() * 4, 256), maxOutput);
    int rc = Z_OK;
    while (true) {
        if (qsizetype(zs.total_out) >= capacity) {
            if (capacity >= maxOutput) {
                // Output is full: the stream is fine only if it ends right here.
                char probe;
                zs.next_out = reinterpret_cast<Bytef *>(&probe);
                zs.avail_out = 1;
                rc = ::inflate(&zs, Z_NO_FLUSH);
                if (rc == Z_STREAM_END && zs.avail_out == 1)
                    break;
                inflateEnd(&zs);
                return R::failure(
                    QStringLiteral("zlib: inflated data larger than %1 bytes").arg(maxOutput));
            }
            capacity = std::min(capacity * 2, maxOutput);
        }
        out.resize(capacity);
        zs.next_out = reinterpret_cast<Bytef *>(out.data() + zs.total_out);
        zs.avail_out = uInt(capacity - qsizetype(zs.total_out));
        rc = ::inflate(&zs, Z_NO_FLUSH);
        if (rc == Z_STREAM_END)
            break;
        if (rc == Z_BUF_ERROR && zs.avail_in == 0) {
            inflateEnd(&zs);
            return R::failure(QStringLiteral("zlib: truncated stream"));
        }
        if (rc != Z_OK && rc != Z_BUF_ERROR) {
            const QString why = zs.msg ? QString::fromLatin1(zs.msg) : QString::number(rc);
            inflateEnd(&zs);
            return R::failure(QStringLiteral("zlib: damaged stream (%1)").arg(why));
        }
    }
    const bool trailing = zs.avail_in != 0;
    out.resize(qsizetype(zs.total_out));
    inflateEnd(&zs);
    if (trailing)
        return R::failure(QStringLiteral("zlib: bytes after the end of the stream"));
    return out;
}

} // namespace protocol::zlib
