#include "OfflineStore.h"

#include "ChatLog.h"
#include "Schema.h"
#include "SqlDialect.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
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

QString jsonList(const QStringList &texts) {
    return QString::fromUtf8(
        QJsonDocument(QJsonArray::fromStringList(texts)).toJson(QJsonDocument::Compact));
}

qint64 nowMs() {
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace

// Prepared once, when the tables are there.
struct OfflineStore::Statements {
    explicit Statements(const QSqlDatabase &db)
        : seen(db), message(db), pending(db), sent(db), unpend(db), gone(db), clear(db) {
        seen.prepare(QStringLiteral("SELECT msg_id FROM chat_sent WHERE sender = ? AND guid = ?"));
        message.prepare(QStringLiteral(
            "INSERT INTO chat_messages (type, content, sender_code, sender_name, send_time,"
            " group_id, group_name, group_type, in_flight) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"
            " RETURNING id"));
        pending.prepare(QStringLiteral("INSERT INTO chat_pending (account, msg_id) VALUES (?, ?)"
                                       " ON CONFLICT DO NOTHING"));
        sent.prepare(QStringLiteral("INSERT INTO chat_sent (sender, guid, msg_id, dateline)"
                                    " VALUES (?, ?, ?, ?)"));
        unpend.prepare(QStringLiteral("DELETE FROM chat_pending WHERE account = ? AND msg_id = ?"));
        // A message that no receiver still waits for is gone for good.
        gone.prepare(QStringLiteral("DELETE FROM chat_messages WHERE id = ? AND NOT EXISTS"
                                    " (SELECT 1 FROM chat_pending WHERE msg_id = ?)"));
        clear.prepare(QStringLiteral("UPDATE chat_messages SET in_flight = '' WHERE id = ?"));
    }
    QSqlQuery seen, message, pending, sent, unpend, gone, clear;
};

OfflineStore::OfflineStore(QSqlDatabase db) : m_db(std::move(db)) {
    m_ready = createTables();
    if (!m_ready)
        qCWarning(lcChatServer) << "chat store unavailable";
}

OfflineStore::~OfflineStore() = default;

bool OfflineStore::createTables() {
    QString error;
    if (!Schema::migrate(m_db, &error)) {
        qCWarning(lcChatServer) << "chat store:" << error;
        return false;
    }
    if (!m_db.transaction())
        return false;
    bool ok = true;
    m_statements = std::make_unique<Statements>(m_db);
    if (SqlDialect::of(m_db).hasTable(m_db, QStringLiteral("chat_offline"))) {
        // Messages kept by an earlier version: one pending copy each.
        Statements &st = *m_statements;
        QSqlQuery old(m_db);
        ok = old.exec(QStringLiteral("SELECT account, type, content, sender_code, sender_name,"
                                     " send_time, group_id, group_name, group_type"
                                     " FROM chat_offline ORDER BY id"));
        while (ok && old.next()) {
            Incoming in{messageAt(old, 1), {old.value(0).toString()}, {}, false, {}};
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
    ok = ok && recoverHeld();
    if (!ok) {
        m_db.rollback();
        m_statements.reset();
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
    if (!in.receivers.isEmpty() || !in.live.isEmpty()) {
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
        q.bindValue(8, in.live.isEmpty() ? QStringLiteral("") : jsonList(in.live));
        if (!exec(q, "storing a message"))
            return false;
        in.message.id = q.next() ? q.value(0).toLongLong() : 0;
        q.finish();
        for (const QString &account : std::as_const(in.receivers)) {
            st.pending.bindValue(0, account);
            st.pending.bindValue(1, in.message.id);
            if (!exec(st.pending, "keeping a copy"))
                return false;
            if (m_announcer)
                m_announce.append({account, in.message.id});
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

bool OfflineStore::writeRows(Statements &st) {
    for (const auto &[account, id] : std::as_const(m_toWrite)) {
        st.pending.bindValue(0, account);
        st.pending.bindValue(1, id);
        if (!exec(st.pending, "keeping a held copy"))
            return false;
    }
    for (auto it = m_settled.cbegin(); it != m_settled.cend(); ++it) {
        QSqlQuery &q = it.value() ? st.gone : st.clear;
        q.bindValue(0, it.key());
        if (it.value())
            q.bindValue(1, it.key());
        if (!exec(q, "settling a message"))
            return false;
    }
    return true;
}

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
            if (now - it.value() < kHoldMs) {
                ++it;
                continue;
            }
            m_toWrite.append({account.key(), it.key()});
            release(it.key(), true);
            it = account->erase(it);
            any = true;
        }
        account = account->isEmpty() ? m_held.erase(account) : std::next(account);
    }
    return any;
}

bool OfflineStore::recoverHeld() {
    // Lists left by a server that stopped before its receivers acknowledged.
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("SELECT id, in_flight FROM chat_messages WHERE in_flight <> ''")))
        return false;
    int copies = 0;
    while (q.next()) {
        const qint64 id = q.value(0).toLongLong();
        for (const QJsonValue &account :
             QJsonDocument::fromJson(q.value(1).toString().toUtf8()).array()) {
            m_statements->pending.bindValue(0, account.toString());
            m_statements->pending.bindValue(1, id);
            if (!exec(m_statements->pending, "keeping a copy held before a stop"))
                return false;
            ++copies;
        }
    }
    if (copies > 0)
        qCInfo(lcChatServer) << "kept" << copies << "copies handed over before the last stop";
    return exec(m_db, QStringLiteral("UPDATE chat_messages SET in_flight = '' WHERE"
                                     " in_flight <> ''"));
}

bool OfflineStore::store(QList<Incoming> &messages,
                         const QHash<QString, QList<qint64>> &acknowledged) {
    if (!m_ready)
        return false;
    // Held copies are taken away in memory; the rest are rows.
    QHash<QString, QList<qint64>> rowAcks;
    for (auto it = acknowledged.cbegin(); it != acknowledged.cend(); ++it) {
        const auto held = m_held.find(it.key());
        for (qint64 id : it.value()) {
            if (held != m_held.end() && held->remove(id))
                release(id, false);
            else
                rowAcks[it.key()].append(id);
        }
        if (held != m_held.end() && held->isEmpty())
            m_held.erase(held);
    }
    if (!m_db.transaction())
        return false;
    Statements &st = *m_statements;
    bool ok = true;
    for (Incoming &in : messages) {
        if (!(ok = storeOne(st, in)))
            break;
    }
    ok = ok && writeRows(st);
    for (auto it = rowAcks.cbegin(); ok && it != rowAcks.cend(); ++it)
        ok = removeAcknowledged(st, it.key(), it.value());
    if (ok && m_announcer && !m_announce.isEmpty())
        ok = m_announcer(m_announce);
    m_announce.clear();
    if (!ok || !m_db.commit()) {
        m_db.rollback();
        for (Incoming &in : messages)
            in.message.id = 0;
        return false;
    }
    m_toWrite.clear();
    m_settled.clear();
    const qint64 now = nowMs();
    for (const Incoming &in : std::as_const(messages)) {
        if (in.duplicate || in.live.isEmpty() || in.message.id <= 0)
            continue;
        m_heldMessages.insert(in.message.id, Held{int(in.live.size()), !in.receivers.isEmpty()});
        for (const QString &account : in.live)
            m_held[account].insert(in.message.id, now);
    }
    return true;
}

qint64 OfflineStore::keep(const QString &account, const ChatMessage &message) {
    QList<Incoming> one{Incoming{message, {account}, {}, false, {}}};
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
    int n = int(m_held.value(account).size());
    for (const auto &copy : m_toWrite)
        n += copy.first == account ? 1 : 0;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM chat_pending WHERE account = ?"));
    q.addBindValue(account);
    if (q.exec() && q.next())
        n += q.value(0).toInt();
    return n;
}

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
            const qsizetype at = first + i < copies.size() ? first + i : first;
            q.bindValue(2 * i, copies[at].first);
            q.bindValue(2 * i + 1, copies[at].second);
        }
        if (!exec(q, "reading announced copies"))
            return out;
        while (q.next()) {
            ChatMessage m = messageAt(q, 1);
            m.id = q.value(0).toLongLong();
            out.append({q.value(9).toString(), m});
        }
        q.finish();
    }
    return out;
}
