#pragma once

#include "Database.h"

// Who belongs to a class: its teachers and the parents whose numbers its pupils list. Class
// groups have exactly these members.
class ClassPeople {
public:
    // Member rows (id, username, realname, mobile, rid), teachers first, each once.
    static QVector<Database::Row> members(const Database &db, qint64 cid);
    static bool isMember(const Database &db, qint64 cid, qint64 mid);
};
