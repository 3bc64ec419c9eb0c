#pragma once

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
    // The member of a live session, which counts as used now.
    std::optional<qint64> memberOf(const QString &token);
    void end(const QString &token);
    void endAll(qint64 mid);

    // 64 lower-case hexadecimal digits.
    static bool isWellFormed(const QString &token);

private:
    static QString digestOf(const QString &token);

    Database &m_db;
};
