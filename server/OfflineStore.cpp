#include "OfflineStore.h"

#include "ChatLog.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

OfflineStore::OfflineStore(QSqlDatabase db) : m_db(std::move(db)) {
    QSqlQuery q(m_db);
    m_ready = q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS chat_offline ("
                                    "id INTEGER PRIMARY KEY AUTOINCREMENT,"
                                    "account TEXT NOT NULL,"
                                    "type INTEGER NOT NULL,"
                                    "content TEXT NOT NULL,"
                                    "sender_code TEXT NOT NULL,"
                                    "sender_name TEXT NOT NULL,"
                                    "send_time INTEGER NOT NULL,"
                                    "group_id INTEGER NOT NULL,"
                                    "group_name TEXT NOT NULL,"
                                    "group_type TEXT NOT NULL)")) &&
              q.exec(QStringLiteral(
                  "CREATE INDEX IF NOT EXISTS chat_offline_account ON chat_offline(account, id)"));
    if (!m_ready)
        qCWarning(lcChatServer) << "offline store unavailable:" << q.lastError().text();
}

bool OfflineStore::keep(const QString &account, const ChatMessage &m) {
    // A null QString binds as NULL; empty texts are kept as "".
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral(
        "INSERT INTO chat_offline (account, type, content, sender_code, sender_name, send_time,"
        " group_id, group_name, group_type) VALUES (?, ?, COALESCE(?, ''), COALESCE(?, ''),"
        " COALESCE(?, ''), ?, ?, COALESCE(?, ''), COALESCE(?, ''))"));
    q.addBindValue(account);
    q.addBindValue(m.type);
    q.addBindValue(m.content);
    q.addBindValue(m.senderCode);
    q.addBindValue(m.senderName);
    q.addBindValue(m.sendTime);
    q.addBindValue(m.group);
    q.addBindValue(m.groupName);
    q.addBindValue(m.groupType);
    if (!q.exec()) {
        qCWarning(lcChatServer) << "could not keep an offline message:" << q.lastError().text();
        return false;
    }
    return true;
}

QList<ChatMessage> OfflineStore::take(const QString &account) {
    QList<ChatMessage> out;
    // Read and delete in one transaction so a message is handed out once.
    const bool tx = m_db.transaction();
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT id, type, content, sender_code, sender_name, send_time,"
                             " group_id, group_name, group_type FROM chat_offline"
                             " WHERE account = ? ORDER BY id"));
    q.addBindValue(account);
    if (!q.exec()) {
        qCWarning(lcChatServer) << "could not read offline messages:" << q.lastError().text();
        if (tx)
            m_db.rollback();
        return out;
    }
    qint64 lastId = 0;
    while (q.next()) {
        lastId = q.value(0).toLongLong();
        ChatMessage m;
        m.type = q.value(1).toInt();
        m.content = q.value(2).toString();
        m.senderCode = q.value(3).toString();
        m.senderName = q.value(4).toString();
        m.sendTime = q.value(5).toLongLong();
        m.group = q.value(6).toLongLong();
        m.groupName = q.value(7).toString();
        m.groupType = q.value(8).toString();
        out.append(m);
    }
    if (!out.isEmpty()) {
        QSqlQuery del(m_db);
        del.prepare(QStringLiteral("DELETE FROM chat_offline WHERE account = ? AND id <= ?"));
        del.addBindValue(account);
        del.addBindValue(lastId);
        if (!del.exec()) {
            qCWarning(lcChatServer)
                << "could not remove offline messages:" << del.lastError().text();
            if (tx)
                m_db.rollback();
            return {};
        }
    }
    if (tx)
        m_db.commit();
    return out;
}

int OfflineStore::count(const QString &account) const {
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM chat_offline WHERE account = ?"));
    q.addBindValue(account);
    if (!q.exec() || !q.next())
        return 0;
    return q.value(0).toInt();
}
