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

bool WireReader::grow(qsizetype &total, qsizetype add) {
    total += add;
    if (total > m_maxExpanded)
        return fail(QStringLiteral("value expands beyond %1 bytes").arg(m_maxExpanded));
    return true;
}

bool WireReader::u8(quint8 &out) {
    if (m_pos >= m_data.size())
        return fail(QStringLiteral("truncated value"));
    out = quint8(m_data[m_pos++]);
    return true;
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

bool WireReader::bytes(qsizetype length, QByteArrayView &out) {
    if (length > left())
        return fail(QStringLiteral("length %1 beyond the %2 bytes left").arg(length).arg(left()));
    out = m_data.sliced(m_pos, length);
    m_pos += length;
    return true;
}

bool WireReader::checkCount(quint32 count, qsizetype itemBytes, const char *what) {
    if (qsizetype(count) > left() / itemBytes)
        return fail(QStringLiteral("%1 of %2 items with %3 bytes left")
                        .arg(QLatin1String(what))
                        .arg(count)
                        .arg(left()));
    return true;
}

QDateTime WireReader::dateFromMs(double ms) {
    constexpr double kMaxDateMs = 8.64e15;
    if (!std::isfinite(ms) || std::fabs(ms) > kMaxDateMs)
        return {};
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(ms)), Qt::UTC);
}

bool ReferenceTable::open(int depth, WireReader &in, std::size_t &slot) {
    if (depth > m_maxDepth)
        return in.fail(QStringLiteral("nesting deeper than %1").arg(m_maxDepth));
    slot = m_entries.size();
    m_entries.push_back({{}, 0, 0, depth, m_deepest, false});
    m_deepest = depth;
    return true;
}

void ReferenceTable::close(std::size_t slot, const QVariant &value, qsizetype weight) {
    Entry &entry = m_entries[slot];
    entry.value = value;
    entry.weight = weight;
    entry.height = m_deepest - entry.depth + 1;
    entry.complete = true;
    m_deepest = std::max(entry.outerDeepest, m_deepest);
}

void ReferenceTable::placed(int depth, int height) {
    if (height > 0)
        m_deepest = std::max(m_deepest, depth + height - 1);
}

bool ReferenceTable::get(quint32 index, int depth, WireReader &in, QVariant &value,
                         qsizetype &weight) {
    if (index >= m_entries.size())
        return in.fail(
            QStringLiteral("reference %1 beyond a table of %2").arg(index).arg(m_entries.size()));
    const Entry &entry = m_entries[index];
    if (!entry.complete)
        return in.fail(QStringLiteral("reference %1 to a value that contains it").arg(index));
    if (entry.height > 0 && depth + entry.height - 1 > m_maxDepth)
        return in.fail(
            QStringLiteral("reference %1 nests deeper than %2").arg(index).arg(m_maxDepth));
    placed(depth, entry.height);
    value = entry.value;
    weight = entry.weight;
    return true;
}

} // namespace protocol
