/*
 * Writes a batch of chat messages, their receivers' copies and acknowledgements to the database in
 * one transaction. write() stores the messages with their guids first, then the copies held until
 * now, then removes what was settled or acknowledged, and commits last. Guids given before are
 * found either in the memory index, ahead of the inserts, or by conflicts in chat_sent after them;
 * both ways settle the ids and duplicate marks that later steps read. Statements are prepared on
 * first use and kept by kind and row count. The storing and removing methods begin no transaction
 * themselves.
 */
#include "ChatStoreWriter.h"

#include "ApiJsonWriter.h"
#include "ChatLog.h"
#include "ChatStoreStatement.h"
#include "SqlDialect.h"
#include "SqliteStatement.h"

#include <QDateTime>
#include <QSqlError>

#include <algorithm>

namespace {

using Copy = OfflineStore::Copy;
using Incoming = OfflineStore::Incoming;

// A JSON array of the texts, written straight: once per message, where a QJsonDocument
// costs more than the row's insert.
QByteArray jsonList(const QStringList &texts) {
    QByteArray out;
    ApiJsonWriter json(out);
    json.beginArray();
    for (const QString &text : texts)
        json.value(QStringView(text));
    json.endArray();
    return out;
}

// count is at least 1, since item is written once before the loop: "?" with 3 gives "?, ?, ?".
QByteArray repeated(const char *item, int count) {
    QByteArray out = item;
    for (int i = 1; i < count; ++i)
        out += QByteArrayLiteral(", ") + item;
    return out;
}

// Runs fn on the items kRowsAtOnce at a time.
template <typename T, typename Fn> bool inChunks(const QList<T> &items, Fn fn) {
    // An empty list runs nothing and succeeds; the first failure stops the rest. The limit keeps
    // each count within the range that statement() has slots for.
    for (qsizetype first = 0; first < items.size(); first += ChatStoreWriter::kRowsAtOnce) {
        if (!fn(items.mid(first, ChatStoreWriter::kRowsAtOnce)))
            return false;
    }
    return true;
}

} // namespace

// The statements of one row each.
struct ChatStoreWriter::Fixed {
    Fixed(QSqlDatabase &db, sqlite3 *handle)
        : seen(db, handle, "SELECT msg_id FROM chat_sent WHERE sender = ? AND guid = ?"),
          drop(db, handle, "DELETE FROM chat_messages WHERE id = ?") {
        if (handle) {
            // The transaction's own statements too; through Qt SQL the connection has them.
            begin = std::make_unique<SqliteStatement>(handle, "BEGIN IMMEDIATE");
            commit = std::make_unique<SqliteStatement>(handle, "COMMIT");
            rollback = std::make_unique<SqliteStatement>(handle, "ROLLBACK");
        }
    }
    bool isValid() const {
        const bool transaction =
            !begin || (begin->isValid() && commit->isValid() && rollback->isValid());
        return transaction && seen.isValid() && drop.isValid();
    }
    ChatStoreStatement seen, drop;
    std::unique_ptr<SqliteStatement> begin, commit, rollback;
};

ChatStoreWriter::ChatStoreWriter(QSqlDatabase db, std::shared_ptr<ChatGuidIndex> guids)
    : m_db(std::move(db)) {
    m_handle = SqliteStatement::handleOf(m_db);
    if (m_handle) {
        m_fixed = std::make_unique<Fixed>(m_db, m_handle);
        // One fixed statement that SQLite cannot prepare gives up the direct way as a whole.
        // m_handle must become null with it: statement() and storeRows() both read it to decide
        // whether the ids come from RETURNING.
        if (!m_fixed->isValid()) {
            m_fixed.reset();
            m_handle = nullptr;
        }
    }
    if (!m_fixed)
        m_fixed = std::make_unique<Fixed>(m_db, nullptr);
    m_guids = std::move(guids);
}

ChatStoreWriter::~ChatStoreWriter() = default;

ChatStoreStatement &ChatStoreWriter::statement(Kind kind, int count) {
    // Each kind owns kRowsAtOnce + 1 slots, for counts 0 to kRowsAtOnce: with a limit of 10, kind
    // 2 and count 3 would be slot 2 * 11 + 3 = 25. A larger count would land among the next kind's
    // slots and run the wrong SQL.
    std::shared_ptr<ChatStoreStatement> &slot = m_statements[int(kind) * (kRowsAtOnce + 1) + count];
    if (slot)
        return *slot;
    QByteArray sql;
    switch (kind) {
    case Kind::Message:
        sql = "INSERT INTO chat_messages (type, content, sender_code, sender_name, send_time,"
              " group_id, group_name, group_type, in_flight) VALUES " +
              repeated("(?, ?, ?, ?, ?, ?, ?, ?, ?)", count);
        // SQLite gives the rows of one insert consecutive ids, the last one known without
        // RETURNING (which costs a temporary table per run); elsewhere they come back.
        if (!m_handle)
            sql += " RETURNING id";
        break;
    case Kind::Sent:
        // A known guid is skipped rather than failing the insert; changes() then falls short of
        // the rows given, which is how repeats are noticed.
        sql = "INSERT INTO chat_sent (sender, guid, msg_id, dateline) VALUES " +
              repeated("(?, ?, ?, ?)", count) + " ON CONFLICT DO NOTHING";
        break;
    case Kind::Logged:
        // No conflict clause: markKnown() has taken repeats out before anything reaches this
        // table.
        sql = "INSERT INTO chat_sent_log (sender, guid, msg_id, dateline) VALUES " +
              repeated("(?, ?, ?, ?)", count);
        break;
    case Kind::Pending:
        sql = "INSERT INTO chat_pending (account, msg_id) VALUES " + repeated("(?, ?)", count) +
              " ON CONFLICT DO NOTHING";
        break;
    case Kind::Gone:
        // Messages that never had rows, their held copies all acknowledged.
        sql = "DELETE FROM chat_messages WHERE id IN (" + repeated("?", count) + ")";
        break;
    case Kind::GoneRun:
        sql = "DELETE FROM chat_messages WHERE id BETWEEN ? AND ?";
        break;
    case Kind::Unwaited:
        // A message that no receiver still waits for, by a row or a held copy, is gone for
        // good.
        sql = "DELETE FROM chat_messages WHERE id IN (" + repeated("?", count) +
              ") AND in_flight = '' AND NOT EXISTS (SELECT 1 FROM chat_pending WHERE"
              " chat_pending.msg_id = chat_messages.id)";
        break;
    case Kind::Clear:
        sql = "UPDATE chat_messages SET in_flight = '' WHERE id IN (" + repeated("?", count) + ")";
        break;
    case Kind::Unpend:
        sql = "DELETE FROM chat_pending WHERE account = ? AND msg_id IN (" + repeated("?", count) +
              ") RETURNING msg_id";
        break;
    }
    slot = std::make_shared<ChatStoreStatement>(m_db, m_handle, sql);
    return *slot;
}

bool ChatStoreWriter::storeOne(Incoming &in, QList<Copy> *announce) {
    return storeAll({&in}, announce);
}

bool ChatStoreWriter::storeAll(QList<Incoming *> messages, QList<Copy> *announce) {
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    QList<Incoming *> rows;
    QList<Copy> copies;
    const auto storeGathered = [&] {
        const bool ok = rows.isEmpty() || storeRows(rows, now, &copies);
        rows.clear();
        return ok;
    };
    for (Incoming *in : messages) {
        in->duplicate = false;
        in->message.id = 0;
    }
    QList<QPair<Incoming *, Incoming *>> repeats;
    if (m_guids)
        markKnown(messages, &repeats);
    for (Incoming *in : messages) {
        if (in->duplicate)
            continue;
        if (!in->receivers.isEmpty() || !in->live.isEmpty()) {
            rows.append(in);
            if (rows.size() == kRowsAtOnce && !storeGathered())
                return false;
            continue;
        }
        // No one to hand it to: only its guid is kept, after the messages before it.
        if (!storeGathered() || (!in->senderGuid.isEmpty() && !remember(*in, now)))
            return false;
    }
    if (!storeGathered())
        return false;
    // Only now does the first message have its id: if two messages share a guid and the first was
    // stored as 41, the second gets 41 too. It stays 0 when the first needed no row.
    for (const auto &[repeat, first] : std::as_const(repeats))
        repeat->message.id = first->message.id;
    if (announce)
        announce->append(copies);
    return keepCopies(copies);
}

bool ChatStoreWriter::storeRows(const QList<Incoming *> &rows, qint64 now, QList<Copy> *copies) {
    ChatStoreStatement &q = statement(Kind::Message, int(rows.size()));
    int at = 0;
    for (const Incoming *in : rows) {
        const ChatMessage &m = in->message;
        q.bind(at++, qint64(m.type));
        q.bind(at++, m.content);
        q.bind(at++, m.senderCode);
        q.bind(at++, m.senderName);
        q.bind(at++, m.sendTime);
        q.bind(at++, m.group);
        q.bind(at++, m.groupName);
        q.bind(at++, m.groupType);
        // An empty text, not "[]", says that no live copy is held: Kind::Unwaited deletes only
        // rows whose in_flight is ''.
        q.bindUtf8(at++, in->live.isEmpty() ? QByteArray("") : jsonList(in->live));
    }
    QList<qint64> ids;
    ids.reserve(rows.size());
    if (!q.exec("storing messages", &ids))
        return false;
    if (m_handle) {
        // The direct insert returned no rows, so the ids are counted up to the last one: 57 after
        // 3 rows starts at 57 - 3 + 1 = 55, then 56 and 57.
        for (qint64 id = q.lastInsertId() - rows.size() + 1; ids.size() < rows.size(); ++id)
            ids.append(id);
    }
    if (ids.size() != rows.size()) {
        qCWarning(lcChatServer) << "chat store: storing" << rows.size() << "messages gave"
                                << ids.size() << "ids";
        return false;
    }
    // Ids grow in the order the rows were given, whatever order they come back in.
    std::sort(ids.begin(), ids.end());
    for (qsizetype i = 0; i < rows.size(); ++i)
        rows[i]->message.id = ids[i];

    // The guids after their messages.
    QList<Incoming *> guided;
    for (Incoming *in : rows)
        if (!in->senderGuid.isEmpty())
            guided.append(in);
    // Must come before the copies are listed: rememberInTable() may find a message to be a
    // duplicate, delete its row and give it the first one's id. Its receivers would then be given
    // that first message again.
    if (!(m_guids ? logGuids(guided, now) : rememberInTable(guided, now)))
        return false;
    for (const Incoming *in : rows)
        if (!in->duplicate)
            for (const QString &account : in->receivers)
                copies->append({account, in->message.id});
    return true;
}

bool ChatStoreWriter::rememberInTable(QList<Incoming *> guided, qint64 now) {
    if (guided.isEmpty())
        return true;
    // In one statement, in key order: each insert finds its place beside the last one's (a
    // guid given twice keeps its first message: the sort is stable).
    std::stable_sort(guided.begin(), guided.end(), [](const Incoming *a, const Incoming *b) {
        const int sender = a->message.senderCode.compare(b->message.senderCode);
        return sender != 0 ? sender < 0 : a->senderGuid < b->senderGuid;
    });
    ChatStoreStatement &sent = statement(Kind::Sent, int(guided.size()));
    int at = 0;
    for (const Incoming *in : std::as_const(guided)) {
        sent.bind(at++, in->message.senderCode);
        sent.bind(at++, in->senderGuid);
        sent.bind(at++, in->message.id);
        sent.bind(at++, now);
    }
    if (!sent.exec("remembering guids"))
        return false;
    if (sent.changes() == guided.size())
        return true;
    // Some were known (the sender's answer was lost, or the message came twice in this
    // batch): those whose guid names another message are taken back.
    for (Incoming *in : std::as_const(guided)) {
        // Set aside because lookUpStored() overwrites the id. With one guid on messages 41 and 42,
        // the insert keeps 41: the lookup for 41 finds itself and its mark is lifted, while 42
        // finds 41, stays a duplicate and loses its row.
        const qint64 own = in->message.id;
        if (!lookUpStored(*in))
            return false;
        if (in->message.id == own) {
            in->duplicate = false;
            continue;
        }
        m_fixed->drop.bind(0, own);
        if (!m_fixed->drop.exec("taking back a message stored before"))
            return false;
    }
    return true;
}

bool ChatStoreWriter::remember(Incoming &in, qint64 now) {
    if (m_guids)
        return logGuids({&in}, now);
    ChatStoreStatement &sent = statement(Kind::Sent, 1);
    sent.bind(0, in.message.senderCode);
    sent.bind(1, in.senderGuid);
    sent.bind(2, in.message.id);
    sent.bind(3, now);
    if (!sent.exec("remembering a guid"))
        return false;
    // No change means the guid was there already: the message becomes a duplicate and takes the id
    // stored with it.
    return sent.changes() > 0 || lookUpStored(in);
}

void ChatStoreWriter::markKnown(const QList<Incoming *> &messages,
                                QList<QPair<Incoming *, Incoming *>> *repeats) {
    // Its pointers lead into the messages of one batch, so nothing of an earlier one may remain.
    m_logged.clear();
    QHash<ChatGuidIndex::Key, Incoming *> firsts;
    for (Incoming *in : messages) {
        if (in->senderGuid.isEmpty())
            continue;
        const ChatGuidIndex::Key key = m_guids->keyOf(in->message.senderCode, in->senderGuid);
        if (const std::optional<qint64> id = m_guids->find(key)) {
            in->duplicate = true;
            in->message.id = *id;
        } else if (Incoming *first = firsts.value(key)) {
            // The first message has no id yet; storeAll() copies it over once the rows are stored.
            in->duplicate = true;
            repeats->append(qMakePair(in, first));
        } else {
            // Logged with the message, by logGuids(); its id is read once committed.
            firsts.insert(key, in);
            m_logged.append({in, key});
        }
    }
}

bool ChatStoreWriter::logGuids(const QList<Incoming *> &messages, qint64 now) {
    return inChunks(messages, [&](const QList<Incoming *> &chunk) {
        ChatStoreStatement &q = statement(Kind::Logged, int(chunk.size()));
        int at = 0;
        for (const Incoming *in : chunk) {
            q.bind(at++, in->message.senderCode);
            q.bind(at++, in->senderGuid);
            q.bind(at++, in->message.id);
            q.bind(at++, now);
        }
        return q.exec("remembering guids");
    });
}

// A success marks the message even if the row found is its own; rememberInTable() takes that mark
// back.
bool ChatStoreWriter::lookUpStored(Incoming &in) {
    ChatStoreStatement &seen = m_fixed->seen;
    seen.bind(0, in.message.senderCode);
    seen.bind(1, in.senderGuid);
    qint64 id = 0;
    if (!seen.exec("looking up a guid", &id))
        return false;
    in.duplicate = true;
    in.message.id = id;
    return true;
}

bool ChatStoreWriter::keepCopies(QList<Copy> copies) {
    std::sort(copies.begin(), copies.end());
    return inChunks(copies, [this](const QList<Copy> &chunk) {
        ChatStoreStatement &q = statement(Kind::Pending, int(chunk.size()));
        int at = 0;
        for (const auto &[account, id] : chunk) {
            q.bind(at++, account);
            q.bind(at++, id);
        }
        return q.exec("keeping copies");
    });
}

// Only for kinds whose placeholders are all ids, one for each item: Gone, Clear and Unwaited.
// GoneRun and Unpend bind their values differently.
bool ChatStoreWriter::byIds(Kind kind, const QList<qint64> &ids, const char *what) {
    return inChunks(ids, [&](const QList<qint64> &chunk) {
        ChatStoreStatement &q = statement(kind, int(chunk.size()));
        for (int i = 0; i < chunk.size(); ++i)
            q.bind(i, chunk[i]);
        return q.exec(what);
    });
}

bool ChatStoreWriter::removeGone(QList<qint64> ids) {
    // Acknowledged in the order they were handed over, the ids mostly come in runs: a run is
    // one seek and a sweep, where each id alone is a seek of its own.
    std::sort(ids.begin(), ids.end());
    QList<qint64> single;
    for (qsizetype first = 0; first < ids.size();) {
        qsizetype end = first + 1;
        // 5, 6, 7 and 9 give the run 5 to 7 and then 9 alone. A run has no gap, so BETWEEN deletes
        // no id that was not given; a repeated id ends the run.
        while (end < ids.size() && ids[end] == ids[end - 1] + 1)
            ++end;
        if (end - first < kRun) {
            single.append(ids.mid(first, end - first));
        } else {
            ChatStoreStatement &q = statement(Kind::GoneRun, 2);
            q.bind(0, ids[first]);
            q.bind(1, ids[end - 1]);
            if (!q.exec("removing delivered messages"))
                return false;
        }
        first = end;
    }
    return byIds(Kind::Gone, single, "removing delivered messages");
}

// Clear goes before Unwaited, which passes over messages whose in_flight still lists copies.
bool ChatStoreWriter::settle(const QList<qint64> &gone, QList<qint64> cleared) {
    std::sort(cleared.begin(), cleared.end());
    // A cleared message whose rows were all acknowledged meanwhile waits for no one either.
    return removeGone(gone) && byIds(Kind::Clear, cleared, "clearing lists of copies") &&
           byIds(Kind::Unwaited, cleared, "removing delivered messages");
}

bool ChatStoreWriter::removeAcknowledged(const QString &account, QList<qint64> ids) {
    std::sort(ids.begin(), ids.end());
    return inChunks(ids, [this, &account](const QList<qint64> &chunk) {
        ChatStoreStatement &q = statement(Kind::Unpend, int(chunk.size()));
        q.bind(0, account);
        for (int i = 0; i < chunk.size(); ++i)
            q.bind(i + 1, chunk[i]);
        QList<qint64> removed;
        if (!q.exec("removing acknowledged copies", &removed))
            return false;
        std::sort(removed.begin(), removed.end());
        // Asked only after the copies are deleted, since a row left in chat_pending keeps its
        // message, as does a copy still listed in in_flight. Ids that had no copy are not in
        // removed.
        return byIds(Kind::Unwaited, removed, "removing delivered messages");
    });
}

// BEGIN IMMEDIATE takes SQLite's write lock now, so a database locked by another writer fails
// here, before any work, and not at the first insert.
bool ChatStoreWriter::begin() {
    if (m_fixed->begin)
        return m_fixed->begin->exec("beginning a batch");
    if (SqlDialect::of(m_db).beginWriting(m_db))
        return true;
    qCWarning(lcChatServer) << "chat store: cannot begin:" << m_db.lastError().text();
    return false;
}

bool ChatStoreWriter::commit() {
    return m_fixed->commit ? m_fixed->commit->exec("committing") : m_db.commit();
}

void ChatStoreWriter::rollback() {
    if (m_fixed->rollback)
        m_fixed->rollback->exec("rolling back");
    else
        m_db.rollback();
}

bool ChatStoreWriter::write(OfflineStore::Batch &batch, const std::function<void()> &stored) {
    batch.ok = false;
    if (!begin())
        return false;
    QList<Copy> announce;
    QList<Incoming *> messages;
    messages.reserve(batch.messages.size());
    // Pointers into the batch's own list: ids and marks land there directly, and the list must not
    // change size until m_logged is cleared.
    for (Incoming &in : batch.messages)
        messages.append(&in);
    QList<qint64> gone, cleared;
    // True marks a message to delete outright, false one whose list of held copies is to be
    // emptied.
    for (auto it = batch.settled.cbegin(); it != batch.settled.cend(); ++it)
        (it.value() ? gone : cleared).append(it.key());
    // toWrite must be stored before settle(): a cleared message without a row in chat_pending is
    // deleted, and copies written afterwards would name a message that is gone.
    bool ok = storeAll(messages, batch.announcer ? &announce : nullptr) &&
              keepCopies(batch.toWrite) && settle(gone, cleared);
    // After the copies are written, so that an acknowledgement for a copy of this same batch finds
    // its row.
    for (auto it = batch.rowAcks.cbegin(); ok && it != batch.rowAcks.cend(); ++it)
        ok = removeAcknowledged(it.key(), it.value());
    if (ok && !announce.isEmpty())
        ok = batch.announcer(m_db, announce);
    // Ids and marks are final here but not yet committed; what the callback starts must be thrown
    // away when write() returns false, as ChatStoreThread::run() does with its frames.
    if (ok && stored)
        stored();
    // A failed commit is rolled back too, so that its transaction does not stay open into the next
    // batch.
    if (!ok || !commit()) {
        rollback();
        m_logged.clear();
        return false;
    }
    // The index learns guids only after the commit: added earlier, a rollback would leave it
    // calling messages duplicates that were never stored.
    if (m_guids) {
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        QList<ChatGuidIndex::Entry> entries;
        entries.reserve(m_logged.size());
        for (const auto &[in, key] : std::as_const(m_logged))
            entries.append({key, in->message.id, now});
        m_logged.clear();
        m_guids->add(entries);
        m_guids->forgetBefore(now - OfflineStore::kSenderGuidDays * 24 * 3600);
    }
    batch.ok = true;
    return true;
}
