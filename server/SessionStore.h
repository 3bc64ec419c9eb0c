#pragma once

#include <QHash>
#include <QString>
#include <optional>

class Database;

// The sessions that logins open. A token is 256 random bits, handed out once; only its
// SHA-256 digest is stored, so the store itself holds no credential. A session ends by
// logout, by a change of password, or after 30 days without use.
class SessionStore {
public:
    static constexpr qint64 kIdleSeconds = 30LL * 24 * 3600;
    // Logins beyond this many sessions of one member end the least recently used.
    static constexpr int kMaxPerMember = 20;

    explicit SessionStore(Database &db) : m_db(db) {}

    // A new session of the member; its token.
    QString open(qint64 mid);
    // The member of a live session, which counts as used now. On SQLite, where this process
    // is the only writer, a session read before is known without a query until its last use
    // is due to be written again or anything writes the sessions.
    std::optional<qint64> memberOf(const QString &token);
    void end(const QString &token);
    void endAll(qint64 mid);

    // 64 lower-case hexadecimal digits.
    static bool isWellFormed(const QString &token);

private:
    struct Known {
        qint64 mid;
        qint64 used;
    };

    static QString digestOf(const QString &token);

    Database &m_db;
    // By digest; good while the table's change count is m_knownAt.
    QHash<QString, Known> m_known;
    quint64 m_knownAt = 0;
};
