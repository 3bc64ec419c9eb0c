/*
 * Keeps, per account, the times of recent failures and the second until which it is locked;
 * failed() alone sets that lock, and waitFor() only reports what is left of it.
 */
#include "LoginThrottle.h"

#include <QDateTime>

namespace {
// Records of names nobody tries any more are dropped once there are this many.
constexpr qsizetype kPruneAt = 4096;
} // namespace

LoginThrottle::LoginThrottle() : m_clock([] { return QDateTime::currentSecsSinceEpoch(); }) {}

qint64 LoginThrottle::waitFor(const QString &account) const {
    const auto it = m_records.constFind(account);
    if (it == m_records.constEnd())
        return 0;
    return qMax<qint64>(0, it->lockedUntil - m_clock());
}

void LoginThrottle::failed(const QString &account) {
    const qint64 now = m_clock();
    if (m_records.size() >= kPruneAt)
        forgetOld(now);
    Record &r = m_records[account];
    // A failure exactly 60 seconds old no longer counts: one at 100 is dropped when now is 160.
    r.failures.removeIf([now](qint64 t) { return now - t >= kWindowSeconds; });
    r.failures.append(now);
    if (r.failures.size() >= kMaxFailures) {
        r.lockedUntil = now + kWindowSeconds;
        // The count starts again from zero, so five new failures set the next lock.
        r.failures.clear();
    }
}

void LoginThrottle::forgetOld(qint64 now) {
    m_records.removeIf([now](const QHash<QString, Record>::iterator &it) {
        return it->lockedUntil <= now &&
               (it->failures.isEmpty() || now - it->failures.last() >= kWindowSeconds);
    });
}
