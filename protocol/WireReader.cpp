/*
 * Reads big-endian numbers from a byte range and turns failed checks into an error text. The
 * number reads test the bytes left before moving m_cur, so a failed one leaves cursor and out
 * unchanged. Failures go through fail or failf, which keep the first error and return false for
 * the caller to pass on.
 */
#include "protocol/WireReader.h"

#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace protocol {

bool WireReader::fail(const QString &what) {
    if (m_error.isEmpty())
        m_error = ErrorText::at(m_codec, position(), what);
    return false;
}

bool WireReader::failf(const char *format, ...) {
    if (!m_error.isEmpty())
        return false;
    va_list args;
    va_start(args, format);
    m_error = ErrorText::at(m_codec, position(), format, args);
    va_end(args);
    return false;
}

QString WireReader::ascii(const char *format, ...) {
    char text[400];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // vsnprintf returns the length the full text needs: 500 characters give 500 though 399 are
    // stored, hence the upper bound; a negative result gives an empty string.
    return QString::fromLatin1(text, qBound(0, n, int(sizeof text) - 1));
}

bool WireReader::beyondTable(const char *table, quint64 index, quint64 size) {
    // A null table drops the leading word and its space; "string", 5 and 3 give "string reference
    // 5 beyond a table of 3".
    return failf("%s%sreference %llu beyond a table of %llu", table ? table : "", table ? " " : "",
                 qulonglong(index), qulonglong(size));
}

bool WireReader::expandsTooMuch() {
    return failf("value expands beyond %lld bytes", qlonglong(m_maxExpanded));
}

bool WireReader::truncated() {
    return fail(QStringLiteral("truncated value"));
}

bool WireReader::u16(quint16 &out) {
    if (left() < 2)
        return fail(QStringLiteral("truncated value"));
    out = qFromBigEndian<quint16>(m_cur);
    m_cur += 2;
    return true;
}

bool WireReader::u32(quint32 &out) {
    if (left() < 4)
        return fail(QStringLiteral("truncated value"));
    out = qFromBigEndian<quint32>(m_cur);
    m_cur += 4;
    return true;
}

bool WireReader::f64(double &out) {
    if (left() < 8)
        return fail(QStringLiteral("truncated number"));
    // Reinterprets the bits: 3F F0 and six zero bytes give 1.0.
    out = std::bit_cast<double>(qFromBigEndian<quint64>(m_cur));
    m_cur += 8;
    return true;
}

bool WireReader::beyondEnd(qsizetype length) {
    return failf("length %lld beyond the %lld bytes left", qlonglong(length), qlonglong(left()));
}

bool WireReader::tooMany(quint32 count, const char *what) {
    return failf("%s of %u items with %lld bytes left", what, count, qlonglong(left()));
}

bool WireReader::tooLarge() {
    return failf("input of %lld bytes is too large", qlonglong(m_end - m_begin));
}

QDateTime WireReader::dateFromMs(double ms) {
    constexpr double kMaxDateMs = 8.64e15;
    // Must precede llround, which has no defined result for NaN or values beyond its range; these
    // give an invalid QDateTime.
    if (!std::isfinite(ms) || std::fabs(ms) > kMaxDateMs)
        return {};
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(ms)), Qt::UTC);
}

} // namespace protocol
