/*
 * Fills a database with members, a session for each, and chat groups over consecutive members, all
 * inside one transaction. The returned list follows the order of creation, so an index into it
 * also tells the group an account belongs to.
 */
#include "LoadAccounts.h"

#include "server/Database.h"
#include "server/SessionStore.h"

#include "protocol/Digest.h"

// Pads to four digits, so 7 gives load0007; from 10000 on the names simply get longer.
QString LoadAccounts::name(int i) {
    return QStringLiteral("load%1").arg(i, 4, 10, QLatin1Char('0'));
}

QList<ChatLoad::Account> LoadAccounts::create(Database &db, int count, int groupSize,
                                              QList<qint64> *groups) {
    QList<ChatLoad::Account> out;
    SessionStore sessions(db);
    // One digest for all: stretching it a thousand times would be most of the set-up.
    const QString password = Database::hashPassword(protocol::md5Hex(QStringLiteral("123456")));
    db.transaction();
    QList<qint64> ids;
    for (int i = 0; i < count; ++i) {
        // The new row's id is needed at once to open the session, and again below for the groups.
        const qint64 mid = db.insert(
            QStringLiteral("INSERT INTO members (username, password, realname, mobile, rid, sid,"
                           " cid) VALUES (?, ?, ?, ?, 2, 1, 1)"),
            {name(i), password, QStringLiteral("家长%1").arg(i),
             QStringLiteral("1660000%1").arg(i, 4, 10, QLatin1Char('0'))});
        ids.append(mid);
        out.append({name(i), sessions.open(mid)});
    }
    groups->clear();
    // Only full groups are made: 10 accounts in groups of 4 give 0 to 3 and 4 to 7, and the last
    // two stay outside. A groupSize of 0 makes none.
    for (int g = 0; groupSize > 0 && (g + 1) * groupSize <= count; ++g) {
        const qint64 id =
            db.insert(QStringLiteral("INSERT INTO chat_groups (type, cid, title, owner, dateline)"
                                     " VALUES ('free', 0, ?, ?, 0)"),
                      {QStringLiteral("群%1").arg(g), ids[g * groupSize]});
        groups->append(id);
        for (int i = g * groupSize; i < (g + 1) * groupSize; ++i)
            db.execute(QStringLiteral("INSERT INTO group_members (group_id, mid, dateline)"
                                      " VALUES (?, ?, ?)"),
                       {id, ids[i], i});
    }
    db.commit();
    return out;
}
