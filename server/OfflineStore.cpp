/*
 * Moves receivers' copies between memory and database rows. Work reaches the database in batches:
 * begin() sorts the acknowledgements and takes the queued changes, ChatStoreWriter writes them,
 * and end() registers newly held copies or, after a failure, queues the changes again. writeHeld()
 * and writeOverdue() change memory only; their copies become rows with the next batch. m_held
 * finds copies by account while m_heldMessages counts them by message, so both must change
 * together. m_writing covers the time between begin() and end() for count().
 */
#include "OfflineStore.h"

#include "ChatGuidIndex.h"
#include "ChatLog.h"
#include "ChatStoreStatement.h"
#include "ChatStoreWriter.h"
#include "Schema.h"
#include "SqlDialect.h"
#include "SqliteStatement.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

using Writer = ChatStoreStatement;

bool exec(QSqlDatabase db, const QString &sql) {
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    qCWarning(lcChatServer) << "chat store:" << q.lastError().text();
    return false;
}

// The message in the query's columns from first on: type, content, sender code and name,
// send time, group id, name and type.
ChatMessage messageAt(const QSqlQuery &q, int first) {
    ChatMessage m;
    m.type = q.value(first).toInt();
    m.content = q.value(first + 1).toString();
    m.senderCode = q.value(first + 2).toString();
    m.senderName = q.value(first + 3).toString();
    m.sendTime = q.value(first + 4).toLongLong();
    m.group = q.value(first + 5).toLongLong();
    m.groupName = q.value(first + 6).toString();
    m.groupType = q.value(first + 7).toString();
    return m;
}

qint64 nowMs() {
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace

OfflineStore::OfflineStore(QSqlDatabase db) : m_db(std::move(db)) {
    m_ready = createTables();
    if (!m_ready)
        qCWarning(lcChatServer) << "chat store unavailable";
}

OfflineStore::~OfflineStore() = default;

// Migrates the schema first, then does the rest in one transaction: pruning, loading guids, taking
// over old copies and recovering lists. The store is ready only after the commit.
bool OfflineStore::createTables() {
    QString error;
    if (!Schema::migrate(m_db, &error)) {
        qCWarning(lcChatServer) << "chat store:" << error;
        return false;
    }
    if (!m_db.transaction())
        return false;
    bool ok = true;
    for (const char *table : {"chat_sent", "chat_sent_log"}) {
        QSqlQuery prune(m_db);
        prune.prepare(
            QStringLiteral("DELETE FROM %1 WHERE dateline < ?").arg(QLatin1String(table)));
        // The dates are in seconds: 30 * 24 * 3600 is 2,592,000, and a guid exactly that old still
        // stays.
        prune.addBindValue(QDateTime::currentSecsSinceEpoch() - kSenderGuidDays * 24 * 3600);
        ok = ok && Writer::exec(prune, "forgetting old guids");
    }
    // One server alone writes a SQLite file: it keeps the guids in memory.
    if (ok && SqliteStatement::handleOf(m_db))
        ok = loadGuids();
    // Built after loadGuids(), because it is handed m_guids, which is null before that call.
    m_writer = std::make_unique<ChatStoreWriter>(m_db, m_guids);
    if (SqlDialect::of(m_db).hasTable(m_db, QStringLiteral("chat_offline"))) {
        // Messages kept by an earlier version: one pending copy each.
        QSqlQuery old(m_db);
        ok = old.exec(QStringLiteral("SELECT account, type, content, sender_code, sender_name,"
                                     " send_time, group_id, group_name, group_type"
                                     " FROM chat_offline ORDER BY id"));
        while (ok && old.next()) {
            Incoming in{messageAt(old, 1), {old.value(0).toString()}, {}, false, {}};
            ok = m_writer->storeOne(in, nullptr);
        }
        ok = ok && exec(m_db, QStringLiteral("DROP TABLE chat_offline"));
    }
    ok = ok && recoverHeld();
    if (!ok) {
        m_db.rollback();
        m_writer.reset();
        return false;
    }
    return m_db.commit();
}

// Counts one held copy out of its message. rows stays true once a copy became a row: of two held
// copies with no other receivers, one written and one acknowledged settle as false, since the row
// still needs the message. If both are acknowledged, they settle as true and the message can be
// deleted.
void OfflineStore::release(qint64 id, bool written) {
    const auto it = m_heldMessages.find(id);
    if (it == m_heldMessages.end())
        return;
    it->rows = it->rows || written;
    if (--it->copies > 0)
        return;
    m_settled.insert(id, !it->rows);
    m_heldMessages.erase(it);
}

void OfflineStore::writeHeld(const QString &account) {
    const QHash<qint64, qint64> held = m_held.take(account);
    for (auto it = held.cbegin(); it != held.cend(); ++it) {
        m_toWrite.append({account, it.key()});
        release(it.key(), true);
    }
}

bool OfflineStore::writeOverdue(qint64 now) {
    bool any = false;
    for (auto account = m_held.begin(); account != m_held.end();) {
        for (auto it = account->begin(); it != account->end();) {
            // A copy held since 5000 stays at 14999 and is queued at 15000.
            if (now - it.value() < kHoldMs) {
                ++it;
                continue;
            }
            m_toWrite.append({account.key(), it.key()});
            // Must come before erase(), which invalidates the iterator whose key is used here.
            release(it.key(), true);
            it = account->erase(it);
            any = true;
        }
        account = account->isEmpty() ? m_held.erase(account) : std::next(account);
    }
    return any;
}

// Fills the index from both guid tables, oldest first by dateline, the fourth column. A failed
// query sets m_guids back to null.
bool OfflineStore::loadGuids() {
    m_guids = std::make_shared<ChatGuidIndex>();
    // chat_sent holds the guids of servers before the log, or of several nodes.
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT sender, guid, msg_id, dateline FROM chat_sent UNION ALL"
                               " SELECT sender, guid, msg_id, dateline FROM chat_sent_log"
                               " ORDER BY 4"))) {
        qCWarning(lcChatServer) << "chat store: reading guids:" << q.lastError().text();
        m_guids.reset();
        return false;
    }
    QList<ChatGuidIndex::Entry> entries;
    while (q.next()) {
        entries.append({m_guids->keyOf(q.value(0).toString(), q.value(1).toString()),
                        q.value(2).toLongLong(), q.value(3).toLongLong()});
        // Handed over in groups of 4096, so the list stays short however many guids there are; the
        // rest follows after the loop.
        if (entries.size() == 4096) {
            m_guids->add(entries);
            entries.clear();
        }
    }
    m_guids->add(entries);
    return true;
}

// Turns each message's in_flight list, a JSON array of accounts, into rows: ["a","b"] in message 7
// gives the copies (a, 7) and (b, 7). Both this and clearing the lists belong to the transaction
// of createTables(), so a rollback leaves the lists for the next start.
bool OfflineStore::recoverHeld() {
    // Lists left by a server that stopped before its receivers acknowledged.
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("SELECT id, in_flight FROM chat_messages WHERE in_flight <> ''")))
        return false;
    QList<Copy> copies;
    while (q.next()) {
        const qint64 id = q.value(0).toLongLong();
        for (const QJsonValue &account :
             QJsonDocument::fromJson(q.value(1).toString().toUtf8()).array())
            copies.append({account.toString(), id});
    }
    q.finish();
    if (!m_writer->keepCopies(copies))
        return false;
    if (!copies.isEmpty())
        qCInfo(lcChatServer) << "kept" << copies.size()
                             << "copies handed over before the last stop";
    return exec(m_db, QStringLiteral("UPDATE chat_messages SET in_flight = '' WHERE"
                                     " in_flight <> ''"));
}

// Splits the acknowledgements: a copy found in m_held is released in memory, and every other id
// goes to rowAcks, even one whose copy is still queued to become a row. end() must follow, also
// when writing failed, or the queued changes taken here are lost.
OfflineStore::Batch OfflineStore::begin(QList<Incoming> messages,
                                        const QHash<QString, QList<qint64>> &acknowledged) {
    Batch batch;
    batch.messages = std::move(messages);
    batch.announcer = m_announcer;
    // Held copies are taken away in memory; the rest are rows.
    for (auto it = acknowledged.cbegin(); it != acknowledged.cend(); ++it) {
        const auto held = m_held.find(it.key());
        for (qint64 id : it.value()) {
            if (held != m_held.end() && held->remove(id))
                release(id, false);
            else
                batch.rowAcks[it.key()].append(id);
        }
        if (held != m_held.end() && held->isEmpty())
            m_held.erase(held);
    }
    // Taken after the acknowledgements, so that messages settled by release() above go out with
    // this batch.
    batch.toWrite.swap(m_toWrite);
    batch.settled.swap(m_settled);
    m_writing.append(batch.toWrite);
    return batch;
}

void OfflineStore::end(Batch &batch) {
    // Batches end in the order they began, so this one's copies are at the front: with batches of
    // 3 and 2 copies begun, ending the first removes the first 3.
    m_writing.remove(0, std::min(m_writing.size(), batch.toWrite.size()));
    if (!batch.ok) {
        // Ids given in a transaction that failed name no stored message, so callers see 0.
        for (Incoming &in : batch.messages)
            in.message.id = 0;
        // Written with the next batch.
        m_toWrite = batch.toWrite + m_toWrite;
        for (auto it = batch.settled.cbegin(); it != batch.settled.cend(); ++it)
            m_settled.insert(it.key(), it.value());
        return;
    }
    // Copies become held only after a successful write, when their message has a lasting id.
    const qint64 now = nowMs();
    for (const Incoming &in : std::as_const(batch.messages)) {
        if (in.duplicate || in.live.isEmpty() || in.message.id <= 0)
            continue;
        // With three accounts in live and one in receivers this is {3, true}. live must name each
        // account once: m_held keeps one copy per account and message, so a repeated name would
        // leave the count above zero.
        m_heldMessages.insert(in.message.id, Held{int(in.live.size()), !in.receivers.isEmpty()});
        for (const QString &account : in.live)
            m_held[account].insert(in.message.id, now);
    }
}

bool OfflineStore::store(QList<Incoming> &messages,
                         const QHash<QString, QList<qint64>> &acknowledged) {
    if (!m_ready)
        return false;
    // The list is moved through the batch and back, so the caller finds the ids and duplicate
    // marks in it.
    Batch batch = begin(std::move(messages), acknowledged);
    m_writer->write(batch);
    end(batch);
    messages = std::move(batch.messages);
    return batch.ok;
}

qint64 OfflineStore::keep(const QString &account, const ChatMessage &message) {
    QList<Incoming> one{Incoming{message, {account}, {}, false, {}}};
    return store(one) ? one.first().message.id : 0;
}

// Reads rows only; held copies appear here after writeHeld() and a successful store().
QList<ChatMessage> OfflineStore::pending(const QString &account) const {
    QList<ChatMessage> out;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT m.id, m.type, m.content, m.sender_code, m.sender_name,"
                             " m.send_time, m.group_id, m.group_name, m.group_type"
                             " FROM chat_pending p JOIN chat_messages m ON m.id = p.msg_id"
                             " WHERE p.account = ? ORDER BY p.msg_id"));
    q.addBindValue(account);
    if (!Writer::exec(q, "reading kept messages"))
        return out;
    while (q.next()) {
        ChatMessage m = messageAt(q, 1);
        m.id = q.value(0).toLongLong();
        out.append(m);
    }
    return out;
}

// Adds up the four places a copy can be: held, queued, in a batch being written, and stored as a
// row. A failed query counts as no rows.
int OfflineStore::count(const QString &account) const {
    int n = int(m_held.value(account).size());
    for (const auto &copy : m_toWrite + m_writing)
        n += copy.first == account ? 1 : 0;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM chat_pending WHERE account = ?"));
    q.addBindValue(account);
    if (q.exec() && q.next())
        n += q.value(0).toInt();
    return n;
}

// Copies without a row are left out of the result, and the order by MsgId holds only within each
// group of 16.
QList<QPair<QString, ChatMessage>>
OfflineStore::pendingCopies(const QList<QPair<QString, qint64>> &copies) {
    // Looked up kCopiesAtOnce at a time by one statement, the last group filled up with its
    // first copy again.
    constexpr int kCopiesAtOnce = 16;
    QList<QPair<QString, ChatMessage>> out;
    if (!m_copies) {
        QStringList pairs;
        for (int i = 0; i < kCopiesAtOnce; ++i)
            pairs << QStringLiteral("(?, ?)");
        m_copies = std::make_unique<QSqlQuery>(m_db);
        m_copies->prepare(
            QStringLiteral("SELECT m.id, m.type, m.content, m.sender_code, m.sender_name,"
                           " m.send_time, m.group_id, m.group_name, m.group_type, p.account"
                           " FROM chat_pending p JOIN chat_messages m ON m.id = p.msg_id"
                           " WHERE (p.account, p.msg_id) IN (%1) ORDER BY p.msg_id")
                .arg(pairs.join(QStringLiteral(", "))));
    }
    QSqlQuery &q = *m_copies;
    for (qsizetype first = 0; first < copies.size(); first += kCopiesAtOnce) {
        for (int i = 0; i < kCopiesAtOnce; ++i) {
            // With 20 copies the second round binds copies 16 to 19 and then copy 16 twelve more
            // times; IN returns a row once however often its pair is listed.
            const qsizetype at = first + i < copies.size() ? first + i : first;
            q.bindValue(2 * i, copies[at].first);
            q.bindValue(2 * i + 1, copies[at].second);
        }
        if (!Writer::exec(q, "reading announced copies"))
            return out;
        while (q.next()) {
            ChatMessage m = messageAt(q, 1);
            m.id = q.value(0).toLongLong();
            out.append({q.value(9).toString(), m});
        }
        // Frees the result but keeps the statement prepared for the next group or call.
        q.finish();
    }
    return out;
}
