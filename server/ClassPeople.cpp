/*
 * Finds a class's members with one query: those with rid 1 by their own cid, the others by a
 * mobile number that a pupil of the class lists.
 */
#include "ClassPeople.h"

// EXISTS gives a parent of two pupils in the class one row, where a join would give two.
QVector<Database::Row> ClassPeople::members(const Database &db, qint64 cid) {
    return db.select(
        QStringLiteral("SELECT id, username, realname, mobile, rid FROM members m WHERE"
                       " (m.rid = 1 AND m.cid = ?) OR (m.rid <> 1 AND EXISTS (SELECT 1 FROM"
                       " pupils p WHERE p.cid = ? AND m.mobile IN (p.mobile1, p.mobile2,"
                       " p.mobile3))) ORDER BY m.rid, m.id"),
        {cid, cid});
}

bool ClassPeople::isMember(const Database &db, qint64 cid, qint64 mid) {
    for (const auto &m : members(db, cid)) {
        if (m.value(QStringLiteral("id")).toLongLong() == mid)
            return true;
    }
    return false;
}
