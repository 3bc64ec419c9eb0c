#pragma once

#include "ChatDirectory.h"

#include <QHash>

class Database;
class SessionStore;

// The chat server's view of the platform's accounts, sessions and groups. Names and groups
// are read once and kept while the tables they come from do not change (Database's change
// counts), so that routing a message costs no query per receiver; on a database that other
// nodes change too (PostgreSQL), they are read each time.
class DatabaseChatDirectory : public ChatDirectory {
public:
    DatabaseChatDirectory(Database &db, SessionStore &sessions);

    std::optional<QString> realName(const QString &account) override;
    std::optional<QString> sessionAccount(const QString &token) override;
    std::optional<ChatGroup> group(qint64 id) override;

private:
    // Empties the caches whose tables changed since they were filled.
    void dropStale();

    Database &m_db;
    SessionStore &m_sessions;
    bool m_keeps;                    // false where other nodes change the tables unseen
    QHash<QString, QString> m_names; // accounts that exist only
    QHash<qint64, ChatGroup> m_groups;
    quint64 m_namesAt = 0;
    quint64 m_groupsAt = 0;
};
