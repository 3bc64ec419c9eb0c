/*
 * Answers the directory's lookups from three hash tables that the add functions fill; adding a key
 * again replaces its value, and an unknown key gives nullopt.
 */
#include "MemoryChatDirectory.h"

void MemoryChatDirectory::addAccount(const QString &account, const QString &realName) {
    m_names.insert(account, realName);
}

void MemoryChatDirectory::addGroup(const ChatGroup &group) {
    m_groups.insert(group.id, group);
}

std::optional<QString> MemoryChatDirectory::realName(const QString &account) {
    const auto it = m_names.constFind(account);
    if (it == m_names.constEnd())
        return std::nullopt;
    return *it;
}

void MemoryChatDirectory::addSession(const QString &token, const QString &account) {
    m_sessions.insert(token, account);
}

std::optional<QString> MemoryChatDirectory::sessionAccount(const QString &token) {
    const auto it = m_sessions.constFind(token);
    // An empty token is refused even when addSession() stored one, so a caller without a token
    // gets no account.
    if (token.isEmpty() || it == m_sessions.constEnd())
        return std::nullopt;
    return *it;
}

std::optional<ChatGroup> MemoryChatDirectory::group(qint64 id) {
    const auto it = m_groups.constFind(id);
    if (it == m_groups.constEnd())
        return std::nullopt;
    return *it;
}
