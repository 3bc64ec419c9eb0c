#include "ChatStoreWriter.h"

#include "ChatLog.h"
#include "SqlDialect.h"
#include "SqliteStatement.h"

#include <QDateTime>
#include <QSqlError>

namespace {

// A null QString binds as NULL; empty texts are kept as "".
QString nonNull(const QString &s) {
    return s.isNull() ? QStringLiteral("") : s;
}

// A JSON array of the texts, written straight: once per message, where a QJsonDocument
// costs more than the row's insert.
QString jsonList(const QStringList &texts) {
    static constexpr char16_t kHex[] = u"0123456789abcdef";
    QString out;
    out.reserve(2 + texts.size() * 16);
    out += QLatin1Char('[');
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (i)
            out += QLatin1Char(',');
        out += QLatin1Char('"');
        for (const QChar c : texts[i]) {
            const char16_t u = c.unicode();
            if (u == u'"' || u == u'\\') {
                out += QLatin1Char('\\');
                out += c;
            } else if (u < 0x20) {
                out += QLatin1String("\\u00");
                out += QChar(kHex[u >> 4]);
                out += QChar(kHex[u & 0xf]);
            } else {
                out += c;
            }
        }
        out += QLatin1Char('"');
    }
    out += QLatin1Char(']');
    return out;
}

} // namespace

struct ChatStoreWriter::Direct {
    explicit Direct(sqlite3 *db)
        : message(db, "INSERT INTO chat_messages (type, content, sender_code, sender_name,"
                      " send_time, group_id, group_name, group_type, in_flight)"
                      " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id"),
          sent(db, "INSERT INTO chat_sent (sender, guid, msg_id, dateline) VALUES (?, ?, ?, ?)"
                   " ON CONFLICT DO NOTHING"),
          pending(db, "INSERT INTO chat_pending (account, msg_id) VALUES (?, ?)"
                      " ON CONFLICT DO NOTHING"),
          unpend(db, "DELETE FROM chat_pending WHERE account = ? AND msg_id = ?"),
          gone(db, "DELETE FROM chat_messages WHERE id = ?1 AND NOT EXISTS"
                   " (SELECT 1 FROM chat_pending WHERE msg_id = ?1)"),
          clear(db, "UPDATE chat_messages SET in_flight = '' WHERE id = ?"),
          drop(db, "DELETE FROM chat_messages WHERE id = ?"), begin(db, "BEGIN IMMEDIATE"),
          commit(db, "COMMIT"), rollback(db, "ROLLBACK") {}
    bool isValid() const {
        return message.isValid() && sent.isValid() && pending.isValid() && unpend.isValid() &&
               gone.isValid() && clear.isValid() && drop.isValid() && begin.isValid() &&
               commit.isValid() && rollback.isValid();
    }
    SqliteStatement message, sent, pending, unpend, gone, clear, drop, begin, commit, rollback;
};

bool ChatStoreWriter::exec(QSqlQuery &q, const char *what) {
    if (q.exec())
        return true;
    qCWarning(lcChatServer) << "chat store:" << what << q.lastError().text();
    return false;
}

ChatStoreWriter::ChatStoreWriter(QSqlDatabase db)
    : m_db(std::move(db)), m_seen(m_db), m_message(m_db), m_pending(m_db), m_sent(m_db),
      m_unpend(m_db), m_gone(m_db), m_clear(m_db), m_drop(m_db) {
    m_seen.prepare(QStringLiteral("SELECT msg_id FROM chat_sent WHERE sender = ? AND guid = ?"));
    m_message.prepare(QStringLiteral(
        "INSERT INTO chat_messages (type, content, sender_code, sender_name, send_time,"
        " group_id, group_name, group_type, in_flight) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"
        " RETURNING id"));
    m_pending.prepare(QStringLiteral("INSERT INTO chat_pending (account, msg_id) VALUES (?, ?)"
                                     " ON CONFLICT DO NOTHING"));
    m_sent.prepare(QStringLiteral("INSERT INTO chat_sent (sender, guid, msg_id, dateline)"
                                  " VALUES (?, ?, ?, ?) ON CONFLICT DO NOTHING"));
    m_drop.prepare(QStringLiteral("DELETE FROM chat_messages WHERE id = ?"));
    m_unpend.prepare(QStringLiteral("DELETE FROM chat_pending WHERE account = ? AND msg_id = ?"));
    // A message that no receiver still waits for is gone for good.
    m_gone.prepare(QStringLiteral("DELETE FROM chat_messages WHERE id = ? AND NOT EXISTS"
                                  " (SELECT 1 FROM chat_pending WHERE msg_id = ?)"));
    m_clear.prepare(QStringLiteral("UPDATE chat_messages SET in_flight = '' WHERE id = ?"));
    if (sqlite3 *handle = SqliteStatement::handleOf(m_db)) {
        m_direct = std::make_unique<Direct>(handle);
        if (!m_direct->isValid())
            m_direct.reset();
    }
}

ChatStoreWriter::~ChatStoreWriter() = default;

bool ChatStoreWriter::storeOne(OfflineStore::Incoming &in, QList<OfflineStore::Copy> *announce) {
    in.duplicate = false;
    in.message.id = 0;
    const bool guid = !in.senderGuid.isEmpty();
    if (in.receivers.isEmpty() && in.live.isEmpty())
        return !guid || remember(in);
    const ChatMessage &m = in.message;
    const QString live = in.live.isEmpty() ? QStringLiteral("") : jsonList(in.live);
    qint64 id = 0;
    if (m_direct) {
        SqliteStatement &q = m_direct->message;
        q.bind(0, qint64(m.type));
        q.bind(1, m.content);
        q.bind(2, m.senderCode);
        q.bind(3, m.senderName);
        q.bind(4, m.sendTime);
        q.bind(5, m.group);
        q.bind(6, m.groupName);
        q.bind(7, m.groupType);
        q.bind(8, live);
        if (!q.exec("storing a message", &id))
            return false;
    } else {
        QSqlQuery &q = m_message;
        q.bindValue(0, m.type);
        q.bindValue(1, nonNull(m.content));
        q.bindValue(2, nonNull(m.senderCode));
        q.bindValue(3, nonNull(m.senderName));
        q.bindValue(4, m.sendTime);
        q.bindValue(5, m.group);
        q.bindValue(6, nonNull(m.groupName));
        q.bindValue(7, nonNull(m.groupType));
        q.bindValue(8, live);
        if (!exec(q, "storing a message"))
            return false;
        id = q.next() ? q.value(0).toLongLong() : 0;
        q.finish();
    }
    in.message.id = id;
    // The guid is taken after the message, in one statement when it is new (the usual case);
    // a message known already is taken back.
    if (guid && !remember(in))
        return false;
    if (in.duplicate) {
        if (m_direct) {
            m_direct->drop.bind(0, id);
            return m_direct->drop.exec("taking back a message stored before");
        }
        m_drop.bindValue(0, id);
        return exec(m_drop, "taking back a message stored before");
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
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    if (m_direct) {
        SqliteStatement &q = m_direct->sent;
        q.bind(0, sender);
        q.bind(1, in.senderGuid);
        q.bind(2, in.message.id);
        q.bind(3, now);
        if (!q.exec("remembering a guid"))
            return false;
        if (q.changes() > 0)
            return true;
    } else {
        m_sent.bindValue(0, sender);
        m_sent.bindValue(1, in.senderGuid);
        m_sent.bindValue(2, in.message.id);
        m_sent.bindValue(3, now);
        if (!exec(m_sent, "remembering a guid"))
            return false;
        if (m_sent.numRowsAffected() > 0)
            return true;
    }
    // Stored before: the sender's answer was lost.
    m_seen.bindValue(0, sender);
    m_seen.bindValue(1, in.senderGuid);
    if (!exec(m_seen, "looking up a guid"))
        return false;
    in.duplicate = true;
    in.message.id = m_seen.next() ? m_seen.value(0).toLongLong() : 0;
    m_seen.finish();
    return true;
}

bool ChatStoreWriter::keepCopy(const QString &account, qint64 id) {
    if (m_direct) {
        m_direct->pending.bind(0, account);
        m_direct->pending.bind(1, id);
        return m_direct->pending.exec("keeping a copy");
    }
    m_pending.bindValue(0, account);
    m_pending.bindValue(1, id);
    return exec(m_pending, "keeping a copy");
}

bool ChatStoreWriter::removeAcknowledged(const QString &account, const QList<qint64> &ids) {
    if (m_direct) {
        for (qint64 id : ids) {
            m_direct->unpend.bind(0, account);
            m_direct->unpend.bind(1, id);
            if (!m_direct->unpend.exec("removing an acknowledged copy"))
                return false;
            if (m_direct->unpend.changes() <= 0)
                continue;
            m_direct->gone.bind(0, id);
            if (!m_direct->gone.exec("removing a delivered message"))
                return false;
        }
        return true;
    }
    for (qint64 id : ids) {
        m_unpend.bindValue(0, account);
        m_unpend.bindValue(1, id);
        if (!exec(m_unpend, "removing an acknowledged copy"))
            return false;
        if (m_unpend.numRowsAffected() <= 0)
            continue;
        m_gone.bindValue(0, id);
        m_gone.bindValue(1, id);
        if (!exec(m_gone, "removing a delivered message"))
            return false;
    }
    return true;
}

bool ChatStoreWriter::writeRows(const OfflineStore::Batch &batch) {
    for (const auto &[account, id] : std::as_const(batch.toWrite))
        if (!keepCopy(account, id))
            return false;
    for (auto it = batch.settled.cbegin(); it != batch.settled.cend(); ++it) {
        if (m_direct) {
            SqliteStatement &q = it.value() ? m_direct->gone : m_direct->clear;
            q.bind(0, it.key());
            if (!q.exec("settling a message"))
                return false;
            continue;
        }
        QSqlQuery &q = it.value() ? m_gone : m_clear;
        q.bindValue(0, it.key());
        if (it.value())
            q.bindValue(1, it.key());
        if (!exec(q, "settling a message"))
            return false;
    }
    return true;
}

bool ChatStoreWriter::write(OfflineStore::Batch &batch) {
    batch.ok = false;
    if (m_direct) {
        if (!m_direct->begin.exec("beginning a batch"))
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
    if (!ok || !(m_direct ? m_direct->commit.exec("committing") : m_db.commit())) {
        if (m_direct)
            m_direct->rollback.exec("rolling back");
        else
            m_db.rollback();
        return false;
    }
    batch.ok = true;
    return true;
}
