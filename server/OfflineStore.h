#pragma once

#include "ChatMessage.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// Every message the chat server accepts, kept in the database until each receiver acknowledges its
// copy, online or not. The sender's guid is remembered, so a message sent again after a lost
// acknowledgement is stored once.
//
// A receiver's copy is kept one of two ways. Receivers with no connection get a row each
// (chat_pending). Receivers the message is handed to at once are listed in the message's own
// row, and their copies are held in memory until they acknowledge them, which is usually a
// moment later: no row is written and deleted per copy. A held copy becomes a row when its
// receiver goes offline, logs in again, or has not acknowledged it for kHoldMs; after a crash,
// the lists in the message rows become rows when the store opens again (a receiver that had
// already filed such a copy drops it by its MsgId). Nodes that share a database hold
// nothing: a copy another node may have to hand over, or a node that dies, is a row.
class ChatGuidIndex;
class ChatStoreWriter;

class OfflineStore {
public:
    // A sender's guid is remembered this long.
    static constexpr qint64 kSenderGuidDays = 30;
    // A held copy not acknowledged for this long is written as a row.
    static constexpr qint64 kHoldMs = 10 * 1000;

    // A message accepted from a sender.
    struct Incoming {
        ChatMessage message;    // its id is set by store()
        QStringList receivers;  // kept as rows
        QString senderGuid;     // empty when the sender gave none
        bool duplicate = false; // set by store(): stored before, message.id is that copy's
        QStringList live;       // handed over at once: held in memory
    };
    // A receiver's copy: account and MsgId.
    using Copy = QPair<QString, qint64>;
    // Told each receiver's copy stored as a row in a transaction on the connection that writes
    // it, before its commit; a false answer rolls it back. With an announcer (several nodes),
    // no copy is held.
    using Announcer = std::function<bool(const QSqlDatabase &, const QList<Copy> &)>;

    // One transaction's work: taken from the store (begin()), written on a connection of its
    // own, possibly on another thread (ChatStoreWriter), and handed back (end()).
    struct Batch {
        QList<Incoming> messages;
        QHash<QString, QList<qint64>> rowAcks; // acknowledged copies that are rows
        QList<Copy> toWrite;                   // held copies that become rows
        QHash<qint64, bool> settled;           // MsgId -> delete it (else clear its list)
        Announcer announcer;
        bool ok = false; // set once committed
    };

    // Creates the tables on the given connection when they are missing.
    explicit OfflineStore(QSqlDatabase db);
    ~OfflineStore();
    OfflineStore(const OfflineStore &) = delete;
    OfflineStore &operator=(const OfflineStore &) = delete;

    bool isReady() const { return m_ready; }
    // The guids remembered in memory, for every writer of the store (null but on SQLite).
    const std::shared_ptr<ChatGuidIndex> &guidIndex() const { return m_guids; }
    void setAnnouncer(Announcer announcer) { m_announcer = std::move(announcer); }
    bool holdsCopies() const { return !m_announcer; }
    // Stores the messages, takes the acknowledged copies (account -> MsgIds) away and writes
    // the held copies that became rows, in one transaction on the store's own connection; on
    // failure nothing of the messages is stored (copies to be written stay for the next call).
    bool store(QList<Incoming> &messages, const QHash<QString, QList<qint64>> &acknowledged = {});
    // The same in two halves, for a transaction written elsewhere: the batch to write (held
    // copies acknowledged are taken away at once), and what follows once it was written or
    // failed. Batches end in the order they began.
    Batch begin(QList<Incoming> messages, const QHash<QString, QList<qint64>> &acknowledged);
    void end(Batch &batch);
    // Something for store() to write even without messages.
    bool hasWork() const { return !m_toWrite.isEmpty() || !m_settled.isEmpty(); }
    // One message for one receiver; its MsgId, 0 on failure.
    qint64 keep(const QString &account, const ChatMessage &message);

    // The account's held copies become rows with the next store(): it went offline, or logs in
    // and is to get them in its kept list.
    void writeHeld(const QString &account);
    // Held copies older than kHoldMs (by nowMs, milliseconds since 1970) become rows; whether
    // there were any.
    bool writeOverdue(qint64 nowMs);

    // The account's messages kept as rows, oldest first.
    QList<ChatMessage> pending(const QString &account) const;
    // Copies not yet acknowledged by the account: rows, held and to be written. While a batch
    // begun here is written elsewhere, its copies may count twice once committed, until end().
    int count(const QString &account) const;
    // Of the copies (account, MsgId), those not acknowledged yet with their messages.
    QList<QPair<QString, ChatMessage>> pendingCopies(const QList<QPair<QString, qint64>> &copies);

private:
    struct Held {
        int copies = 0;    // held copies not yet acknowledged or written
        bool rows = false; // some receivers have rows
    };
    bool createTables();
    bool loadGuids();
    // A held copy is gone (acknowledged or written): when none is left, the message's list is
    // cleared, or the message deleted when no row waits for it either.
    void release(qint64 id, bool written);
    bool recoverHeld();

    QSqlDatabase m_db;
    std::shared_ptr<ChatGuidIndex> m_guids;
    std::unique_ptr<ChatStoreWriter> m_writer;
    bool m_ready = false;
    QHash<QString, QHash<qint64, qint64>> m_held; // account -> MsgId -> held since (ms)
    QHash<qint64, Held> m_heldMessages;
    QList<Copy> m_toWrite;         // copies to write as rows
    QList<Copy> m_writing;         // in a batch begun and not yet ended
    QHash<qint64, bool> m_settled; // MsgId -> delete it (else clear its list)
    Announcer m_announcer;
    std::unique_ptr<QSqlQuery> m_copies; // prepared at its first use, kept
};
