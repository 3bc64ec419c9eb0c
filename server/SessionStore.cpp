/*
 * Issues login sessions and maps a session token back to its member. open() hands out a random
 * token and stores just its digest, so a later lookup hashes the token again. memberOf() answers
 * from memory where it can and otherwise from the sessions table, moving the last use forward as
 * it goes. end() and endAll() only delete rows; the table's change count then tells memberOf() to
 * drop what it remembers.
 */
#include "SessionStore.h"

#include "Database.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QRandomGenerator>

namespace {
constexpr int kTokenBytes = 32;
// A session's last use is written at most this often, not on every request.
constexpr qint64 kUseResolutionSeconds = 60;
// Sessions known at most; beyond it the memory starts again.
constexpr qsizetype kMaxKnown = 10000;
const QString kTable = QStringLiteral("sessions");
} // namespace

// Accepts the form open() produces, 64 lowercase hex digits, so other text costs no query.
bool SessionStore::isWellFormed(const QString &token) {
    if (token.size() != kTokenBytes * 2)
        return false;
    return std::all_of(token.begin(), token.end(), [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
               (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
    });
}

QString SessionStore::digestOf(const QString &token) {
    return QString::fromLatin1(
        QCryptographicHash::hash(token.toLatin1(), QCryptographicHash::Sha256).toHex());
}

QString SessionStore::open(qint64 mid) {
    QByteArray random(kTokenBytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(random.begin(), random.end());
    const QString token = QString::fromLatin1(random.toHex());
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // Clears idle sessions of all members, since memberOf() removes just the one it is asked
    // about.
    m_db.execute(QStringLiteral("DELETE FROM sessions WHERE used < ?"), {now - kIdleSeconds});
    m_db.execute(
        QStringLiteral("INSERT INTO sessions (digest, mid, created, used) VALUES (?, ?, ?, ?)"),
        {digestOf(token), mid, now, now});
    // Runs after the insert so that the new session counts towards the limit; the sessions unused
    // for longest go first. rowid settles ties between sessions last used in the same second.
    m_db.execute(QStringLiteral("DELETE FROM sessions WHERE mid = ? AND digest NOT IN (SELECT"
                                " digest FROM sessions WHERE mid = ? ORDER BY used DESC,"
                                " rowid DESC LIMIT ?)"),
                 {mid, mid, kMaxPerMember});
    return token;
}

std::optional<qint64> SessionStore::memberOf(const QString &token) {
    if (!isWellFormed(token))
        return std::nullopt;
    const QString digest = digestOf(token);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // Other nodes on a shared PostgreSQL end sessions too: there every lookup is a query.
    const bool remember = !m_db.isPostgres();
    if (remember) {
        // A write to the table from elsewhere may have ended a remembered session, so everything
        // is forgotten.
        if (m_db.changeCount(kTable) != m_knownAt || m_known.size() >= kMaxKnown) {
            m_known.clear();
            m_knownAt = m_db.changeCount(kTable);
        }
        const auto it = m_known.constFind(digest);
        // With a last use of 1000, memory answers up to 1059; at 1060 the query below runs and the
        // update writes the new time.
        if (it != m_known.constEnd() && now - it->used < kUseResolutionSeconds)
            return it->mid;
    }
    const auto row =
        m_db.selectOne(QStringLiteral("SELECT mid, used FROM sessions WHERE digest = ?"), {digest});
    if (!row) {
        m_known.remove(digest);
        return std::nullopt;
    }
    qint64 used = row->value(QStringLiteral("used")).toLongLong();
    const qint64 mid = row->value(QStringLiteral("mid")).toLongLong();
    if (now - used > kIdleSeconds) {
        m_db.execute(QStringLiteral("DELETE FROM sessions WHERE digest = ?"), {digest});
        m_known.remove(digest);
        // Takes in the delete just made, so that it does not clear the other remembered sessions
        // on the next call.
        m_knownAt = m_db.changeCount(kTable);
        return std::nullopt;
    }
    if (now - used >= kUseResolutionSeconds) {
        m_db.execute(QStringLiteral("UPDATE sessions SET used = ? WHERE digest = ?"),
                     {now, digest});
        used = now;
    }
    if (remember) {
        // The only writes since the known sessions were read are the ones just made.
        m_known.insert(digest, Known{mid, used});
        m_knownAt = m_db.changeCount(kTable);
    }
    return mid;
}

// A malformed token cannot have a row, so it is ignored.
void SessionStore::end(const QString &token) {
    if (isWellFormed(token))
        m_db.execute(QStringLiteral("DELETE FROM sessions WHERE digest = ?"), {digestOf(token)});
}

void SessionStore::endAll(qint64 mid) {
    m_db.execute(QStringLiteral("DELETE FROM sessions WHERE mid = ?"), {mid});
}
