#include "protocol/WireReader.h"

#include <QStringBuilder>
#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cmath>

namespace protocol {

// Most hostile input fails: its texts are built in one go, not through chains of arg().
bool WireReader::fail(const QString &what) {
    if (m_error.isEmpty())
        m_error = QLatin1String(m_codec) % QLatin1String(": ") % what %
                  QLatin1String(" at offset ") % QString::number(m_pos);
    return false;
}

bool WireReader::beyondTable(const char *table, quint64 index, quint64 size) {
    const QLatin1String name = table ? QLatin1String(table) : QLatin1String();
    return fail(name % QLatin1String(table ? " reference " : "reference ") %
                QString::number(index) % QLatin1String(" beyond a table of ") %
                QString::number(size));
}

bool WireReader::expandsTooMuch() {
    return fail(QLatin1String("value expands beyond ") % QString::number(m_maxExpanded) %
                QLatin1String(" bytes"));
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
    return fail(QLatin1String("length ") % QString::number(length) % QLatin1String(" beyond the ") %
                QString::number(left()) % QLatin1String(" bytes left"));
}

bool WireReader::tooMany(quint32 count, const char *what) {
    return fail(QLatin1String(what) % QLatin1String(" of ") % QString::number(count) %
                QLatin1String(" items with ") % QString::number(left()) %
                QLatin1String(" bytes left"));
}

QDateTime WireReader::dateFromMs(double ms) {
    constexpr double kMaxDateMs = 8.64e15;
    if (!std::isfinite(ms) || std::fabs(ms) > kMaxDateMs)
        return {};
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(ms)), Qt::UTC);
}

} // namespace protocol
