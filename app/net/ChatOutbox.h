#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

// Message commands (code 2) that the chat server has not yet answered, oldest first, kept in
// the local store under "ChatOutbox" + the login user's mobile so that a message typed while
// the connection is down, or lost with a connection or a server, or left when the application
// closed, still goes out. Each entry leaves exactly once: when the server says it has stored
// (or refused) the command, by the guid the command carries as its last element.
class ChatOutbox {
public:
    static inline const QString KeyPrefix = QStringLiteral("ChatOutbox");
    // Elements of a message command before its guid.
    static constexpr int MessageFields = 7;

    struct Entry {
        QString id;          // the guid the command carries
        QVariantList params; // the command as sent
        QStringList guids;   // the stored own records it carries
    };

    // The store key of the login user's outbox.
    static QString key();
    static QList<Entry> entries();
    // Appends and saves; returns the new entry's id: the first own record's guid, which a
    // command of MessageFields elements gets as one more.
    static QString add(const QVariantList &params, const QStringList &guids);
    // Removes and saves; returns the removed entry (empty id when there was none).
    static Entry remove(const QString &id);
    static bool contains(const QString &id);
    // An own record whose command is still waiting.
    static bool isPending(const QString &guid);
};
