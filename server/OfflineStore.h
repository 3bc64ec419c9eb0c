#pragma once

#include "ChatMessage.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// Every message the chat server accepts, kept in SQLite with one pending copy per receiver
// until that receiver acknowledges it, online or not. The sender's guid is remembered, so a
// message sent again after a lost acknowledgement is stored once.
class OfflineStore {
public:
    // A sender's guid is remembered this long.
    static constexpr qint64 kSenderGuidDays = 30;

    // A message accepted from a sender.
    struct Incoming {
        ChatMessage message; // its id is set by store()
        QStringList receivers;
        QString senderGuid;     // empty when the sender gave none
        bool duplicate = false; // set by store(): stored before, message.id is that copy's
    };

    // Creates the tables on the given connection when they are missing.
    explicit OfflineStore(QSqlDatabase db);

    bool isReady() const { return m_ready; }
    // Stores the messages and removes the acknowledged copies (account -> MsgIds) in one
    // transaction; on failure nothing of it is stored.
    bool store(QList<Incoming> &messages, const QHash<QString, QList<qint64>> &acknowledged = {});
    // One message for one receiver; its MsgId, 0 on failure.
    qint64 keep(const QString &account, const ChatMessage &message);
    // The account's messages not yet acknowledged, oldest first.
    QList<ChatMessage> pending(const QString &account) const;
    int count(const QString &account) const;

private:
    struct Statements;
    bool createTables();
    bool storeOne(Statements &st, Incoming &in);
    bool removeAcknowledged(Statements &st, const QString &account, const QList<qint64> &ids);

    QSqlDatabase m_db;
    bool m_ready = false;
};
