#pragma once

#include "OfflineStore.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <memory>

// Writes the chat store's batches on one connection, each in one transaction, with statements
// prepared once. Used on the thread that opened the connection only.
class ChatStoreWriter {
public:
    explicit ChatStoreWriter(QSqlDatabase db);
    ~ChatStoreWriter();
    ChatStoreWriter(const ChatStoreWriter &) = delete;
    ChatStoreWriter &operator=(const ChatStoreWriter &) = delete;

    // Stores the batch's messages (their ids and duplicate marks set), writes its rows and
    // takes its acknowledged rows away; batch.ok tells whether it was committed.
    bool write(OfflineStore::Batch &batch);

    // Inside a transaction the caller runs:
    // one message with its rows and guid; copies to announce are added to announce.
    bool storeOne(OfflineStore::Incoming &in, QList<OfflineStore::Copy> *announce);
    bool keepCopy(const QString &account, qint64 id);

    // Runs the prepared statement; a failure is logged with what it was for.
    static bool exec(QSqlQuery &q, const char *what);

private:
    // Remembers the message's guid with its id, or finds it known: then the message is a
    // duplicate and its id that of the copy stored before.
    bool remember(OfflineStore::Incoming &in);
    bool writeRows(const OfflineStore::Batch &batch);
    // Clears a message's list of copies in flight, or, gone, deletes it if no copy waits.
    bool settle(qint64 id, bool gone, const char *what);
    bool removeAcknowledged(const QString &account, const QList<qint64> &ids);

    class Statement;
    struct Statements;

    QSqlDatabase m_db;
    std::unique_ptr<Statements> m_s;
};
