#include "DatabaseChatDirectory.h"

#include "ClassPeople.h"
#include "Database.h"
#include "DatabaseError.h"
#include "SessionStore.h"

namespace {

const QString kMembers = QStringLiteral("members");
// What a group's members are read from: a class group's people are its teachers and the
// parents its pupils list.
const QString kGroupTables[] = {QStringLiteral("chat_groups"), QStringLiteral("group_members"),
                                kMembers, QStringLiteral("pupils")};

} // namespace

DatabaseChatDirectory::DatabaseChatDirectory(Database &db, SessionStore &sessions)
    : m_db(db), m_sessions(sessions), m_keeps(!db.isPostgres()) {}

void DatabaseChatDirectory::dropStale() {
    if (!m_keeps) {
        m_names.clear();
        m_groups.clear();
        return;
    }
    const quint64 names = m_db.changeCount(kMembers);
    if (names != m_namesAt) {
        m_names.clear();
        m_namesAt = names;
    }
    quint64 groups = 0;
    for (const QString &table : kGroupTables)
        groups += m_db.changeCount(table);
    if (groups != m_groupsAt) {
        m_groups.clear();
        m_groupsAt = groups;
    }
}

std::optional<QString> DatabaseChatDirectory::realName(const QString &account) {
    dropStale();
    if (const auto it = m_names.constFind(account); it != m_names.constEnd())
        return *it;
    try {
        const QVariant name = m_db.scalar(
            QStringLiteral("SELECT realname FROM members WHERE username = ?"), {account});
        if (!name.isValid())
            return std::nullopt;
        return *m_names.insert(account, name.toString());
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
    dropStale();
    if (const auto it = m_groups.constFind(id); it != m_groups.constEnd())
        return *it;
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
        return *m_groups.insert(id, g);
    } catch (const DatabaseError &) {
        return std::nullopt;
    }
}
