#include "protocol/WireReader.h"

#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cmath>

namespace protocol {

bool WireReader::fail(const QString &what) {
    if (m_error.isEmpty())
        m_error =
            QStringLiteral("%1: %2 at offset %3").arg(QLatin1String(m_codec), what).arg(m_pos);
    return false;
}

bool WireReader::expandsTooMuch() {
    return fail(QStringLiteral("value expands beyond %1 bytes").arg(m_maxExpanded));
}

bool WireReader::truncated() {
    return fail(QStringLiteral("truncated value"));
}

bool WireReader::u16(quint16 &out) {
    if (left() < 2)
        return fail(QStringLiteral("truncated value"));
    out = qFromBigEndian<quint16>(m_data.data() + m_pos);
    m_pos += 2;
    return true;
}

bool WireReader::u32(quint32 &out) {
    if (left() < 4)
        return fail(QStringLiteral("truncated value"));
    out = qFromBigEndian<quint32>(m_data.data() + m_pos);
    m_pos += 4;
    return true;
}

bool WireReader::f64(double &out) {
    if (left() < 8)
        return fail(QStringLiteral("truncated number"));
    out = std::bit_cast<double>(qFromBigEndian<quint64>(m_data.data() + m_pos));
    m_pos += 8;
    return true;
}

bool WireReader::beyondEnd(qsizetype length) {
    return fail(QStringLiteral("length %1 beyond the %2 bytes left").arg(length).arg(left()));
}

bool WireReader::tooMany(quint32 count, const char *what) {
    return fail(QStringLiteral("%1 of %2 items with %3 bytes left")
                    .arg(QLatin1String(what))
                    .arg(count)
                    .arg(left()));
}

QDateTime WireReader::dateFromMs(double ms) {
    constexpr double kMaxDateMs = 8.64e15;
    if (!std::isfinite(ms) || std::fabs(ms) > kMaxDateMs)
        return {};
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(ms)), Qt::UTC);
}

} // namespace protocol
