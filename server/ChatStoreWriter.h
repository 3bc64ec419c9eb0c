#pragma once

#include "ChatGuidIndex.h"
#include "OfflineStore.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>

#include <functional>
#include <memory>

class ChatStoreStatement;
struct sqlite3;

// Writes the chat store's batches on one connection, each in one transaction, with statements
// prepared once. Rows of a kind go in by statements of up to kRowsAtOnce rows each: most of an
// insert's cost is the statement's, not the row's. Used on the thread that opened the
// connection only.
class ChatStoreWriter {
public:
    static constexpr int kRowsAtOnce = 64;

    // With guids (given when the server is the database's only writer), duplicates are found
    // in memory and the guids appended to chat_sent_log; else chat_sent's key finds them.
    explicit ChatStoreWriter(QSqlDatabase db, std::shared_ptr<ChatGuidIndex> guids = {});
    ~ChatStoreWriter();
    ChatStoreWriter(const ChatStoreWriter &) = delete;
    ChatStoreWriter &operator=(const ChatStoreWriter &) = delete;

    // Stores the batch's messages (their ids and duplicate marks set), writes its rows and
    // takes its acknowledged rows away; batch.ok tells whether it was committed. stored, when
    // given, runs once everything is written and before the commit (the ids and duplicate
    // marks are final then, unless the commit fails).
    bool write(OfflineStore::Batch &batch, const std::function<void()> &stored = {});

    // Inside a transaction the caller runs:
    // one message with its rows and guid; copies to announce are added to announce.
    bool storeOne(OfflineStore::Incoming &in, QList<OfflineStore::Copy> *announce);
    // Rows in key order, as the statements below: the inserts and deletes of a batch then
    // walk the tables once.
    bool keepCopies(QList<OfflineStore::Copy> copies);

private:
    // Consecutive ids at least this many are deleted as one range.
    static constexpr int kRun = 8;
    enum class Kind { Message, Sent, Logged, Pending, Gone, GoneRun, Unwaited, Clear, Unpend };
    // The statement of the kind for count rows (or ids), prepared at its first use.
    ChatStoreStatement &statement(Kind kind, int count);
    // Messages in order; those with rows kRowsAtOnce at a time.
    bool storeAll(QList<OfflineStore::Incoming *> messages, QList<OfflineStore::Copy> *announce);
    bool storeRows(const QList<OfflineStore::Incoming *> &rows, qint64 now,
                   QList<OfflineStore::Copy> *copies);
    // Remembers the message's guid with its id, or finds it known: then the message is a
    // duplicate and its id that of the copy stored before.
    bool remember(OfflineStore::Incoming &in, qint64 now);
    bool lookUpStored(OfflineStore::Incoming &in);
    // The guids of stored messages into chat_sent, where its key finds those known.
    bool rememberInTable(QList<OfflineStore::Incoming *> guided, qint64 now);
    // Marks the messages whose guid is remembered, or given earlier in the batch (repeats:
    // each with the first, whose id it takes once stored); the others' guids are new.
    void markKnown(const QList<OfflineStore::Incoming *> &messages,
                   QList<QPair<OfflineStore::Incoming *, OfflineStore::Incoming *>> *repeats);
    // Appends the messages' guids to the log; markKnown() took them to remember once
    // committed.
    bool logGuids(const QList<OfflineStore::Incoming *> &messages, qint64 now);
    // Deletes the messages whose held copies were all acknowledged and which never had rows
    // (gone), and clears the lists of copies in flight of the others (cleared).
    bool settle(const QList<qint64> &gone, QList<qint64> cleared);
    bool removeGone(QList<qint64> ids);
    // Runs the statement of the kind on the ids (in key order), kRowsAtOnce at a time.
    bool byIds(Kind kind, const QList<qint64> &ids, const char *what);
    bool removeAcknowledged(const QString &account, QList<qint64> ids);
    bool begin();
    bool commit();
    void rollback();

    struct Fixed;

    QSqlDatabase m_db;
    sqlite3 *m_handle = nullptr; // null when not SQLite
    std::unique_ptr<Fixed> m_fixed;
    QHash<int, std::shared_ptr<ChatStoreStatement>> m_statements; // by kind and count
    std::shared_ptr<ChatGuidIndex> m_guids;
    // The new guids of the transaction under way, with their messages.
    QList<QPair<OfflineStore::Incoming *, ChatGuidIndex::Key>> m_logged;
};
