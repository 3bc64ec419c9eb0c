#pragma once

#include "ChatDirectory.h"

class Database;

// The chat server's view of the platform's accounts and groups.
class DatabaseChatDirectory : public ChatDirectory {
public:
    explicit DatabaseChatDirectory(Database &db) : m_db(db) {}

    std::optional<QString> realName(const QString &account) override;
    std::optional<ChatGroup> group(qint64 id) override;

private:
    Database &m_db;
};
