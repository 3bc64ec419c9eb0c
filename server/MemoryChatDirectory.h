#pragma once

#include "ChatDirectory.h"

#include <QHash>

// A directory held in memory: for tests, benchmarks and a chat server run without the
// platform database.
class MemoryChatDirectory : public ChatDirectory {
public:
    void addAccount(const QString &account, const QString &realName);
    void addGroup(const ChatGroup &group);
    // A session whose token logs the account in.
    void addSession(const QString &token, const QString &account);

    std::optional<QString> realName(const QString &account) override;
    std::optional<QString> sessionAccount(const QString &token) override;
    std::optional<ChatGroup> group(qint64 id) override;

private:
    QHash<QString, QString> m_names;
    QHash<QString, QString> m_sessions;
    QHash<qint64, ChatGroup> m_groups;
};
