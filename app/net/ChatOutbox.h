#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

// Message commands (code 2) that have not yet been written to a chat connection, oldest
// first, kept in the local store under "ChatOutbox" + the login user's mobile so that a
// message typed while the connection is down, or the application closed, still goes out.
// Each entry leaves exactly once: when its whole line has been written.
class ChatOutbox {
public:
    static inline const QString KeyPrefix = QStringLiteral("ChatOutbox");

    struct Entry {
        QString id;
        QVariantList params; // the command as sent
        QStringList guids;   // the stored own records it carries
    };

    // The store key of the login user's outbox.
    static QString key();
    static QList<Entry> entries();
    // Appends and saves; returns the new entry's id.
    static QString add(const QVariantList &params, const QStringList &guids);
    // Removes and saves; returns the removed entry (empty id when there was none).
    static Entry remove(const QString &id);
    static bool contains(const QString &id);
    // An own record whose command is still waiting.
    static bool isPending(const QString &guid);
};
