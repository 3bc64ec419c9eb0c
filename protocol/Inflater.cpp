#include "protocol/Inflater.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace protocol {

Inflater::Inflater() = default;

Inflater::~Inflater() {
    if (m_ready)
        inflateEnd(&m_zs);
}

Result<QByteArray> Inflater::inflate(QByteArrayView data, qsizetype maxOutput) {
    QString error;
    if (!run(data, maxOutput, error, m_out, 0))
        return Result<QByteArray>::failure(error);
    return std::exchange(m_out, QByteArray());
}

Result<QByteArrayView> Inflater::inflateView(QByteArrayView data, qsizetype maxOutput) {
    QString error;
    if (!run(data, maxOutput, error, m_out, 0))
        return Result<QByteArrayView>::failure(error);
    return QByteArrayView(m_out);
}

Result<qsizetype> Inflater::inflateAppend(QByteArrayView data, QByteArray &out,
                                          qsizetype maxOutput) {
    QString error;
    const qsizetype base = out.size();
    if (!run(data, maxOutput, error, out, base))
        return Result<qsizetype>::failure(error);
    return out.size() - base;
}

bool Inflater::run(QByteArrayView data, qsizetype maxOutput, QString &error, QByteArray &out,
                   qsizetype base) {
    if (data.size() > qsizetype(UINT_MAX)) {
        error = QStringLiteral("zlib: input too large");
        return false;
    }
    if (!m_ready)
        m_ready = inflateInit(&m_zs) == Z_OK;
    if (!m_ready || inflateReset(&m_zs) != Z_OK) {
        error = QStringLiteral("zlib: cannot initialise");
        return false;
    }
    z_stream &zs = m_zs;
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
    zs.avail_in = uInt(data.size());

    // Grow in steps so that a small blob never reserves the whole cap up front.
    qsizetype capacity = std::min<qsizetype>(std::max<qsizetype>(data.size() * 4, 256), maxOutput);
    capacity = std::max(capacity, std::min(out.capacity() - base, maxOutput)); // room already there
    while (true) {
        if (qsizetype(zs.total_out) >= capacity) {
            if (capacity >= maxOutput) {
                // Output is full: the stream is fine only if it ends right here.
                char probe;
                zs.next_out = reinterpret_cast<Bytef *>(&probe);
                zs.avail_out = 1;
                if (::inflate(&zs, Z_FINISH) == Z_STREAM_END && zs.avail_out == 1)
                    break;
                error = QStringLiteral("zlib: inflated data larger than %1 bytes").arg(maxOutput);
                return false;
            }
            capacity = std::min(capacity * 2, maxOutput);
        }
        out.resize(base + capacity);
        zs.next_out = reinterpret_cast<Bytef *>(out.data() + base + zs.total_out);
        zs.avail_out = uInt(capacity - qsizetype(zs.total_out));
        // Z_FINISH: a stream that ends within the buffer needs no sliding window (32 KiB less
        // to allocate and copy into); one that does not simply goes on as with Z_NO_FLUSH.
        const int rc = ::inflate(&zs, Z_FINISH);
        if (rc == Z_STREAM_END)
            break;
        if (rc == Z_BUF_ERROR && zs.avail_out == 0)
            continue; // more room needed
        if (rc == Z_BUF_ERROR && zs.avail_in == 0) {
            error = QStringLiteral("zlib: truncated stream");
            return false;
        }
        // Written in one go: hostile lines bring damaged streams by the thousand.
        const QLatin1String head("zlib: damaged stream (");
        const QByteArray code = zs.msg ? QByteArray() : QByteArray::number(rc);
        const QLatin1String why = zs.msg ? QLatin1String(zs.msg) : QLatin1String(code);
        error.reserve(head.size() + why.size() + 1);
        error.append(head).append(why).append(QLatin1Char(')'));
        return false;
    }
    if (zs.avail_in != 0) {
        error = QStringLiteral("zlib: bytes after the end of the stream");
        return false;
    }
    out.resize(base + qsizetype(zs.total_out));
    return true;
}

} // namespace protocol
