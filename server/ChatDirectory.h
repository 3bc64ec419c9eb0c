#pragma once

#include "ChatGroup.h"

#include <QString>
#include <optional>

// What the chat server needs to know about accounts and groups; the platform database
// answers it in the server, a small table answers it in tests and benchmarks.
class ChatDirectory {
public:
    virtual ~ChatDirectory() = default;

    // The personal name of an account, or nothing when there is no such account.
    virtual std::optional<QString> realName(const QString &account) = 0;
    // The account of a live session, or nothing: what a chat log-in must prove.
    virtual std::optional<QString> sessionAccount(const QString &token) = 0;
    virtual std::optional<ChatGroup> group(qint64 id) = 0;
};
