#include "OfflineStore.h"

#include "ChatLog.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

bool exec(QSqlQuery &q, const char *what) {
    if (q.exec())
        return true;
    qCWarning(lcChatServer) << "chat store:" << what << q.lastError().text();
    return false;
}

bool exec(QSqlDatabase db, const QString &sql) {
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    qCWarning(lcChatServer) << "chat store:" << q.lastError().text();
    return false;
}

bool hasTable(QSqlDatabase db, const QString &name) {
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"));
    q.addBindValue(name);
    return q.exec() && q.next();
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

// A null QString binds as NULL; empty texts are kept as "".
QString nonNull(const QString &s) {
    return s.isNull() ? QStringLiteral("") : s;
}

} // namespace

// Prepared once for a whole batch.
struct OfflineStore::Statements {
    explicit Statements(const QSqlDatabase &db)
        : seen(db), message(db), pending(db), sent(db), unpend(db), gone(db) {
        seen.prepare(QStringLiteral("SELECT msg_id FROM chat_sent WHERE sender = ? AND guid = ?"));
        message.prepare(QStringLiteral(
            "INSERT INTO chat_messages (type, content, sender_code, sender_name, send_time,"
            " group_id, group_name, group_type) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
        pending.prepare(QStringLiteral("INSERT OR IGNORE INTO chat_pending (account, msg_id)"
                                       " VALUES (?, ?)"));
        sent.prepare(QStringLiteral("INSERT INTO chat_sent (sender, guid, msg_id, dateline)"
                                    " VALUES (?, ?, ?, ?)"));
        unpend.prepare(QStringLiteral("DELETE FROM chat_pending WHERE account = ? AND msg_id = ?"));
        // A message that no receiver still waits for is gone for good.
        gone.prepare(QStringLiteral("DELETE FROM chat_messages WHERE id = ? AND NOT EXISTS"
                                    " (SELECT 1 FROM chat_pending WHERE msg_id = ?)"));
    }
    QSqlQuery seen, message, pending, sent, unpend, gone;
};

OfflineStore::OfflineStore(QSqlDatabase db) : m_db(std::move(db)) {
    m_ready = createTables();
    if (!m_ready)
        qCWarning(lcChatServer) << "chat store unavailable";
}

bool OfflineStore::createTables() {
    const bool fresh = !hasTable(m_db, QStringLiteral("chat_messages"));
    if (!m_db.transaction())
        return false;
    bool ok = exec(m_db, QStringLiteral("CREATE TABLE IF NOT EXISTS chat_messages ("
                                        "id INTEGER PRIMARY KEY AUTOINCREMENT,"
                                        "type INTEGER NOT NULL,"
                                        "content TEXT NOT NULL,"
                                        "sender_code TEXT NOT NULL,"
                                        "sender_name TEXT NOT NULL,"
                                        "send_time INTEGER NOT NULL,"
                                        "group_id INTEGER NOT NULL,"
                                        "group_name TEXT NOT NULL,"
                                        "group_type TEXT NOT NULL)")) &&
              exec(m_db, QStringLiteral("CREATE TABLE IF NOT EXISTS chat_pending ("
                                        "account TEXT NOT NULL,"
                                        "msg_id INTEGER NOT NULL,"
                                        "PRIMARY KEY (account, msg_id)) WITHOUT ROWID")) &&
              exec(m_db, QStringLiteral("CREATE INDEX IF NOT EXISTS chat_pending_msg"
                                        " ON chat_pending(msg_id)")) &&
              exec(m_db, QStringLiteral("CREATE TABLE IF NOT EXISTS chat_sent ("
                                        "sender TEXT NOT NULL,"
                                        "guid TEXT NOT NULL,"
                                        "msg_id INTEGER NOT NULL,"
                                        "dateline INTEGER NOT NULL,"
                                        "PRIMARY KEY (sender, guid)) WITHOUT ROWID"));
    if (ok && fresh) {
        // Clients remember the MsgIds they have filed; a new data folder must not hand out
        // ids that an old one did.
        QSqlQuery seed(m_db);
        seed.prepare(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"));
        seed.addBindValue(QStringLiteral("chat_messages"));
        seed.addBindValue(qint64(QRandomGenerator::system()->bounded(quint64(1) << 40)));
        ok = exec(seed, "seeding message ids");
    }
    if (ok && hasTable(m_db, QStringLiteral("chat_offline"))) {
        // Messages kept by an earlier version: one pending copy each.
        Statements st(m_db);
        QSqlQuery old(m_db);
        ok = old.exec(QStringLiteral("SELECT account, type, content, sender_code, sender_name,"
                                     " send_time, group_id, group_name, group_type"
                                     " FROM chat_offline ORDER BY id"));
        while (ok && old.next()) {
            Incoming in{messageAt(old, 1), {old.value(0).toString()}, {}, false};
            ok = storeOne(st, in);
        }
        ok = ok && exec(m_db, QStringLiteral("DROP TABLE chat_offline"));
    }
    if (ok) {
        QSqlQuery prune(m_db);
        prune.prepare(QStringLiteral("DELETE FROM chat_sent WHERE dateline < ?"));
        prune.addBindValue(QDateTime::currentSecsSinceEpoch() - kSenderGuidDays * 24 * 3600);
        ok = exec(prune, "forgetting old guids");
    }
    if (!ok) {
        m_db.rollback();
        return false;
    }
    return m_db.commit();
}

bool OfflineStore::storeOne(Statements &st, Incoming &in) {
    const QString &sender = in.message.senderCode;
    if (!in.senderGuid.isEmpty()) {
        st.seen.bindValue(0, sender);
        st.seen.bindValue(1, in.senderGuid);
        if (!exec(st.seen, "looking up a guid"))
            return false;
        if (st.seen.next()) {
            in.duplicate = true;
            in.message.id = st.seen.value(0).toLongLong();
            st.seen.finish();
            return true;
        }
        st.seen.finish();
    }
    in.duplicate = false;
    in.message.id = 0;
    if (!in.receivers.isEmpty()) {
        const ChatMessage &m = in.message;
        QSqlQuery &q = st.message;
        q.bindValue(0, m.type);
        q.bindValue(1, nonNull(m.content));
        q.bindValue(2, nonNull(m.senderCode));
        q.bindValue(3, nonNull(m.senderName));
        q.bindValue(4, m.sendTime);
        q.bindValue(5, m.group);
        q.bindValue(6, nonNull(m.groupName));
        q.bindValue(7, nonNull(m.groupType));
        if (!exec(q, "storing a message"))
            return false;
        in.message.id = q.lastInsertId().toLongLong();
        for (const QString &account : std::as_const(in.receivers)) {
            st.pending.bindValue(0, account);
            st.pending.bindValue(1, in.message.id);
            if (!exec(st.pending, "keeping a copy"))
                return false;
        }
    }
    if (!in.senderGuid.isEmpty()) {
        st.sent.bindValue(0, sender);
        st.sent.bindValue(1, in.senderGuid);
        st.sent.bindValue(2, in.message.id);
        st.sent.bindValue(3, QDateTime::currentSecsSinceEpoch());
        if (!exec(st.sent, "remembering a guid"))
            return false;
    }
    return true;
}

bool OfflineStore::removeAcknowledged(Statements &st, const QString &account,
                                      const QList<qint64> &ids) {
    for (qint64 id : ids) {
        st.unpend.bindValue(0, account);
        st.unpend.bindValue(1, id);
        if (!exec(st.unpend, "removing an acknowledged copy"))
            return false;
        if (st.unpend.numRowsAffected() <= 0)
            continue;
        st.gone.bindValue(0, id);
        st.gone.bindValue(1, id);
        if (!exec(st.gone, "removing a delivered message"))
            return false;
    }
    return true;
}

bool OfflineStore::store(QList<Incoming> &messages,
                         const QHash<QString, QList<qint64>> &acknowledged) {
    if (!m_ready || !m_db.transaction())
        return false;
    bool ok = true;
    {
        Statements st(m_db);
        for (Incoming &in : messages) {
            if (!(ok = storeOne(st, in)))
                break;
        }
        for (auto it = acknowledged.begin(); ok && it != acknowledged.end(); ++it)
            ok = removeAcknowledged(st, it.key(), it.value());
    }
    if (ok && m_db.commit())
        return true;
    m_db.rollback();
    for (Incoming &in : messages)
        in.message.id = 0;
    return false;
}

qint64 OfflineStore::keep(const QString &account, const ChatMessage &message) {
    QList<Incoming> one{Incoming{message, {account}, {}, false}};
    return store(one) ? one.first().message.id : 0;
}

QList<ChatMessage> OfflineStore::pending(const QString &account) const {
    QList<ChatMessage> out;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT m.id, m.type, m.content, m.sender_code, m.sender_name,"
                             " m.send_time, m.group_id, m.group_name, m.group_type"
                             " FROM chat_pending p JOIN chat_messages m ON m.id = p.msg_id"
                             " WHERE p.account = ? ORDER BY p.msg_id"));
    q.addBindValue(account);
    if (!exec(q, "reading kept messages"))
        return out;
    while (q.next()) {
        ChatMessage m = messageAt(q, 1);
        m.id = q.value(0).toLongLong();
        out.append(m);
    }
    return out;
}

int OfflineStore::count(const QString &account) const {
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM chat_pending WHERE account = ?"));
    q.addBindValue(account);
    if (!q.exec() || !q.next())
        return 0;
    return q.value(0).toInt();
}
