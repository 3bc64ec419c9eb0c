#include "DatabaseChatDirectory.h"

#include "ClassPeople.h"
#include "Database.h"
#include "DatabaseError.h"
#include "SessionStore.h"

std::optional<QString> DatabaseChatDirectory::realName(const QString &account) {
    try {
        const auto row = m_db.selectOne(
            QStringLiteral("SELECT realname FROM members WHERE username = ?"), {account});
        if (!row)
            return std::nullopt;
        return row->value(QStringLiteral("realname")).toString();
    } catch (const DatabaseError &) {
        return std::nullopt;
    }
}

std::optional<QString> DatabaseChatDirectory::sessionAccount(const QString &token) {
    try {
        const std::optional<qint64> mid = m_sessions.memberOf(token);
        if (!mid)
            return std::nullopt;
        const QVariant account =
            m_db.scalar(QStringLiteral("SELECT username FROM members WHERE id = ?"), {*mid});
        if (!account.isValid())
            return std::nullopt;
        return account.toString();
    } catch (const DatabaseError &) {
        return std::nullopt;
    }
}

std::optional<ChatGroup> DatabaseChatDirectory::group(qint64 id) {
    try {
        const auto row = m_db.selectOne(
            QStringLiteral("SELECT id, type, cid, title FROM chat_groups WHERE id = ?"), {id});
        if (!row)
            return std::nullopt;
        ChatGroup g;
        g.id = id;
        g.title = row->value(QStringLiteral("title")).toString();
        g.type = row->value(QStringLiteral("type")).toString();
        const QVector<Database::Row> members =
            g.isClass()
                ? ClassPeople::members(m_db, row->value(QStringLiteral("cid")).toLongLong())
                : m_db.select(QStringLiteral("SELECT m.username, m.realname FROM group_members gm"
                                             " JOIN members m ON m.id = gm.mid WHERE"
                                             " gm.group_id = ? ORDER BY gm.dateline, gm.rowid"),
                              {id});
        for (const auto &m : members)
            g.members.append({m.value(QStringLiteral("username")).toString(),
                              m.value(QStringLiteral("realname")).toString()});
        return g;
    } catch (const DatabaseError &) {
        return std::nullopt;
    }
}
