#pragma once

#include "ChatDirectory.h"

class Database;
class SessionStore;

// The chat server's view of the platform's accounts, sessions and groups.
class DatabaseChatDirectory : public ChatDirectory {
public:
    DatabaseChatDirectory(Database &db, SessionStore &sessions) : m_db(db), m_sessions(sessions) {}

    std::optional<QString> realName(const QString &account) override;
    std::optional<QString> sessionAccount(const QString &token) override;
    std::optional<ChatGroup> group(qint64 id) override;

private:
    Database &m_db;
    SessionStore &m_sessions;
};
