#include "ChatStoreWriter.h"

#include "ApiJsonWriter.h"
#include "ChatLog.h"
#include "SqlDialect.h"
#include "SqliteStatement.h"

#include <QDateTime>
#include <QSqlError>

#include <optional>

namespace {

// A null QString binds as NULL through Qt SQL; empty texts are kept as "".
QString nonNull(const QString &s) {
    return s.isNull() ? QStringLiteral("") : s;
}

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

} // namespace

// One of the store's statements, its SQL written once. On SQLite it runs straight on the
// connection's handle: it runs once or more per message, and Qt SQL's work per value cost
// more than the insert. Elsewhere (PostgreSQL) through Qt SQL.
class ChatStoreWriter::Statement {
public:
    Statement(QSqlDatabase &db, sqlite3 *handle, const char *sql) {
        if (handle) {
            m_direct = std::make_unique<SqliteStatement>(handle, sql);
        } else {
            m_query.emplace(db);
            m_query->prepare(QString::fromLatin1(sql));
        }
    }
    bool isValid() const { return !m_direct || m_direct->isValid(); }
    void bind(int position, const QString &text) {
        if (m_direct)
            m_direct->bind(position, text);
        else
            m_query->bindValue(position, nonNull(text));
    }
    // A text already in UTF-8, as SQLite keeps it.
    void bindUtf8(int position, const QByteArray &text) {
        if (m_direct)
            m_direct->bindUtf8(position, text);
        else
            m_query->bindValue(position, QString::fromUtf8(text));
    }
    void bind(int position, qint64 value) {
        if (m_direct)
            m_direct->bind(position, value);
        else
            m_query->bindValue(position, value);
    }
    // value, when given, is the first column of the first row (0 without rows).
    bool exec(const char *what, qint64 *value = nullptr) {
        if (m_direct)
            return m_direct->exec(what, value);
        if (!ChatStoreWriter::exec(*m_query, what))
            return false;
        if (value) {
            *value = m_query->next() ? m_query->value(0).toLongLong() : 0;
            m_query->finish();
        }
        return true;
    }
    int changes() const { return m_direct ? m_direct->changes() : m_query->numRowsAffected(); }

private:
    std::unique_ptr<SqliteStatement> m_direct;
    std::optional<QSqlQuery> m_query; // without a handle only
};

struct ChatStoreWriter::Statements {
    Statements(QSqlDatabase &db, sqlite3 *handle)
        : seen(db, handle, "SELECT msg_id FROM chat_sent WHERE sender = ? AND guid = ?"),
          message(db, handle,
                  "INSERT INTO chat_messages (type, content, sender_code, sender_name,"
                  " send_time, group_id, group_name, group_type, in_flight)"
                  " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id"),
          sent(db, handle,
               "INSERT INTO chat_sent (sender, guid, msg_id, dateline) VALUES (?, ?, ?, ?)"
               " ON CONFLICT DO NOTHING"),
          pending(db, handle,
                  "INSERT INTO chat_pending (account, msg_id) VALUES (?, ?)"
                  " ON CONFLICT DO NOTHING"),
          unpend(db, handle, "DELETE FROM chat_pending WHERE account = ? AND msg_id = ?"),
          // A message that no receiver still waits for is gone for good.
          gone(db, handle,
               "DELETE FROM chat_messages WHERE id = ? AND NOT EXISTS"
               " (SELECT 1 FROM chat_pending WHERE msg_id = ?)"),
          clear(db, handle, "UPDATE chat_messages SET in_flight = '' WHERE id = ?"),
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
        return transaction && seen.isValid() && message.isValid() && sent.isValid() &&
               pending.isValid() && unpend.isValid() && gone.isValid() && clear.isValid() &&
               drop.isValid();
    }
    Statement seen, message, sent, pending, unpend, gone, clear, drop;
    std::unique_ptr<SqliteStatement> begin, commit, rollback;
};

bool ChatStoreWriter::exec(QSqlQuery &q, const char *what) {
    if (q.exec())
        return true;
    qCWarning(lcChatServer) << "chat store:" << what << q.lastError().text();
    return false;
}

ChatStoreWriter::ChatStoreWriter(QSqlDatabase db) : m_db(std::move(db)) {
    if (sqlite3 *handle = SqliteStatement::handleOf(m_db)) {
        m_s = std::make_unique<Statements>(m_db, handle);
        if (!m_s->isValid())
            m_s.reset();
    }
    if (!m_s)
        m_s = std::make_unique<Statements>(m_db, nullptr);
}

ChatStoreWriter::~ChatStoreWriter() = default;

bool ChatStoreWriter::storeOne(OfflineStore::Incoming &in, QList<OfflineStore::Copy> *announce) {
    in.duplicate = false;
    in.message.id = 0;
    const bool guid = !in.senderGuid.isEmpty();
    if (in.receivers.isEmpty() && in.live.isEmpty())
        return !guid || remember(in);
    const ChatMessage &m = in.message;
    Statement &q = m_s->message;
    q.bind(0, qint64(m.type));
    q.bind(1, m.content);
    q.bind(2, m.senderCode);
    q.bind(3, m.senderName);
    q.bind(4, m.sendTime);
    q.bind(5, m.group);
    q.bind(6, m.groupName);
    q.bind(7, m.groupType);
    q.bindUtf8(8, in.live.isEmpty() ? QByteArray("") : jsonList(in.live));
    qint64 id = 0;
    if (!q.exec("storing a message", &id))
        return false;
    in.message.id = id;
    // The guid is taken after the message, in one statement when it is new (the usual case);
    // a message known already is taken back.
    if (guid && !remember(in))
        return false;
    if (in.duplicate) {
        m_s->drop.bind(0, id);
        return m_s->drop.exec("taking back a message stored before");
    }
    for (const QString &account : std::as_const(in.receivers)) {
        if (!keepCopy(account, id))
            return false;
        if (announce)
            announce->append({account, id});
    }
    return true;
}

bool ChatStoreWriter::remember(OfflineStore::Incoming &in) {
    const QString &sender = in.message.senderCode;
    Statement &sent = m_s->sent;
    sent.bind(0, sender);
    sent.bind(1, in.senderGuid);
    sent.bind(2, in.message.id);
    sent.bind(3, QDateTime::currentSecsSinceEpoch());
    if (!sent.exec("remembering a guid"))
        return false;
    if (sent.changes() > 0)
        return true;
    // Stored before: the sender's answer was lost.
    Statement &seen = m_s->seen;
    seen.bind(0, sender);
    seen.bind(1, in.senderGuid);
    qint64 id = 0;
    if (!seen.exec("looking up a guid", &id))
        return false;
    in.duplicate = true;
    in.message.id = id;
    return true;
}

bool ChatStoreWriter::keepCopy(const QString &account, qint64 id) {
    m_s->pending.bind(0, account);
    m_s->pending.bind(1, id);
    return m_s->pending.exec("keeping a copy");
}

bool ChatStoreWriter::settle(qint64 id, bool gone, const char *what) {
    Statement &q = gone ? m_s->gone : m_s->clear;
    q.bind(0, id);
    if (gone)
        q.bind(1, id);
    return q.exec(what);
}

bool ChatStoreWriter::removeAcknowledged(const QString &account, const QList<qint64> &ids) {
    for (qint64 id : ids) {
        m_s->unpend.bind(0, account);
        m_s->unpend.bind(1, id);
        if (!m_s->unpend.exec("removing an acknowledged copy"))
            return false;
        if (m_s->unpend.changes() > 0 && !settle(id, true, "removing a delivered message"))
            return false;
    }
    return true;
}

bool ChatStoreWriter::writeRows(const OfflineStore::Batch &batch) {
    for (const auto &[account, id] : std::as_const(batch.toWrite))
        if (!keepCopy(account, id))
            return false;
    for (auto it = batch.settled.cbegin(); it != batch.settled.cend(); ++it)
        if (!settle(it.key(), it.value(), "settling a message"))
            return false;
    return true;
}

bool ChatStoreWriter::write(OfflineStore::Batch &batch) {
    batch.ok = false;
    if (m_s->begin) {
        if (!m_s->begin->exec("beginning a batch"))
            return false;
    } else if (!SqlDialect::of(m_db).beginWriting(m_db)) {
        qCWarning(lcChatServer) << "chat store: cannot begin:" << m_db.lastError().text();
        return false;
    }
    QList<OfflineStore::Copy> announce;
    QList<OfflineStore::Copy> *announced = batch.announcer ? &announce : nullptr;
    bool ok = true;
    for (OfflineStore::Incoming &in : batch.messages)
        if (!(ok = storeOne(in, announced)))
            break;
    ok = ok && writeRows(batch);
    for (auto it = batch.rowAcks.cbegin(); ok && it != batch.rowAcks.cend(); ++it)
        ok = removeAcknowledged(it.key(), it.value());
    if (ok && !announce.isEmpty())
        ok = batch.announcer(m_db, announce);
    if (!ok || !(m_s->commit ? m_s->commit->exec("committing") : m_db.commit())) {
        if (m_s->rollback)
            m_s->rollback->exec("rolling back");
        else
            m_db.rollback();
        return false;
    }
    batch.ok = true;
    return true;
}
