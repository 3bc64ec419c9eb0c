#include "Schema.h"

#include "SqlDialect.h"

#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// Version 1: every table below, as the first versioned server made them. A later change is a
// new step in migrate() and a higher Schema::kVersion.
const char *const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY, value TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS schools (id INTEGER PRIMARY KEY, title TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS classes (id INTEGER PRIMARY KEY, sid INTEGER NOT NULL"
    " REFERENCES schools(id), title TEXT NOT NULL)",
    // rid 1 is a teacher, 2 a parent; a parent's sid and cid are those of the first child.
    "CREATE TABLE IF NOT EXISTS members (id INTEGER PRIMARY KEY, username TEXT NOT NULL UNIQUE,"
    " password TEXT NOT NULL, realname TEXT NOT NULL, mobile TEXT NOT NULL, rid INTEGER NOT NULL,"
    " sid INTEGER NOT NULL, cid INTEGER NOT NULL)",
    "CREATE INDEX IF NOT EXISTS members_mobile ON members(mobile)",
    "CREATE TABLE IF NOT EXISTS pupils (id INTEGER PRIMARY KEY, sid INTEGER NOT NULL,"
    " cid INTEGER NOT NULL REFERENCES classes(id), nid TEXT NOT NULL, realname TEXT NOT NULL,"
    " sex INTEGER NOT NULL, birth TEXT NOT NULL, regyear INTEGER NOT NULL,"
    " parent1 TEXT NOT NULL, mobile1 TEXT NOT NULL, parent2 TEXT NOT NULL, mobile2 TEXT NOT NULL,"
    " parent3 TEXT NOT NULL, mobile3 TEXT NOT NULL, userline TEXT NOT NULL,"
    " dateline INTEGER NOT NULL)",
    "CREATE INDEX IF NOT EXISTS pupils_cid ON pupils(cid)",
    "CREATE TABLE IF NOT EXISTS cards (id INTEGER PRIMARY KEY, pupil_id INTEGER NOT NULL"
    " REFERENCES pupils(id), card_no TEXT NOT NULL UNIQUE)",
    "CREATE INDEX IF NOT EXISTS cards_pupil ON cards(pupil_id)",
    "CREATE TABLE IF NOT EXISTS clockins (id INTEGER PRIMARY KEY, pupil_id INTEGER NOT NULL,"
    " card_no TEXT NOT NULL, dateline INTEGER NOT NULL)",
    "CREATE INDEX IF NOT EXISTS clockins_pupil ON clockins(pupil_id, dateline)",
    // One row per pupil and absent day; leave_id links the approved leave it came from.
    "CREATE TABLE IF NOT EXISTS absences (id INTEGER PRIMARY KEY, pupil_id INTEGER NOT NULL,"
    " day TEXT NOT NULL, kind INTEGER NOT NULL, leave_id INTEGER, UNIQUE(pupil_id, day))",
    "CREATE TABLE IF NOT EXISTS leaves (id INTEGER PRIMARY KEY, pupil_id INTEGER NOT NULL,"
    " daisort INTEGER NOT NULL, stime INTEGER NOT NULL, etime INTEGER NOT NULL,"
    " mark TEXT NOT NULL, userline TEXT NOT NULL, state INTEGER NOT NULL,"
    " dateline INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS articles (id INTEGER PRIMARY KEY, title TEXT NOT NULL,"
    " content TEXT NOT NULL, author TEXT NOT NULL, dateline INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS notices (id INTEGER PRIMARY KEY, cid INTEGER NOT NULL,"
    " title TEXT NOT NULL, content TEXT NOT NULL, userline TEXT NOT NULL,"
    " dateline INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS notice_images (id INTEGER PRIMARY KEY, notice_id INTEGER NOT NULL,"
    " position INTEGER NOT NULL, url TEXT NOT NULL)",
    // type "artic" refers to an article, "notice" to a notice; cid 0 reaches the whole school.
    "CREATE TABLE IF NOT EXISTS push_items (id INTEGER PRIMARY KEY, sid INTEGER NOT NULL,"
    " cid INTEGER NOT NULL, type TEXT NOT NULL, ref_id INTEGER NOT NULL, title TEXT NOT NULL,"
    " dateline INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS albums (id INTEGER PRIMARY KEY, cid INTEGER NOT NULL,"
    " title TEXT NOT NULL, intro TEXT NOT NULL, userline TEXT NOT NULL,"
    " dateline INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS album_images (id INTEGER PRIMARY KEY, album_id INTEGER NOT NULL,"
    " position INTEGER NOT NULL, url TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS pictures (name TEXT PRIMARY KEY, mime TEXT NOT NULL,"
    " size INTEGER NOT NULL, dateline INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS lessons (id INTEGER PRIMARY KEY, title TEXT NOT NULL,"
    " content TEXT NOT NULL)",
    // weekday 1 is Monday; a slot either links a lesson or carries its own title and text.
    "CREATE TABLE IF NOT EXISTS lesson_tables (id INTEGER PRIMARY KEY, cid INTEGER NOT NULL,"
    " weekday INTEGER NOT NULL, theme TEXT NOT NULL, theme_desc TEXT NOT NULL,"
    " goals TEXT NOT NULL, goals_desc TEXT NOT NULL, setup TEXT NOT NULL,"
    " setup_desc TEXT NOT NULL, UNIQUE(cid, weekday))",
    "CREATE TABLE IF NOT EXISTS lesson_slots (id INTEGER PRIMARY KEY, table_id INTEGER NOT NULL,"
    " position INTEGER NOT NULL, label TEXT NOT NULL, lesson_id INTEGER, title TEXT NOT NULL,"
    " description TEXT NOT NULL)",
    // stime is local midnight of the week's Monday.
    "CREATE TABLE IF NOT EXISTS recipes (id INTEGER PRIMARY KEY, sid INTEGER NOT NULL,"
    " title TEXT NOT NULL, stime INTEGER NOT NULL, dateline INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS recipe_meals (id INTEGER PRIMARY KEY, recipe_id INTEGER NOT NULL,"
    " day TEXT NOT NULL, position INTEGER NOT NULL, text TEXT NOT NULL)",
    // type "class" belongs to a class (its members are the class's people), "free" to its members.
    "CREATE TABLE IF NOT EXISTS chat_groups (id INTEGER PRIMARY KEY, type TEXT NOT NULL,"
    " cid INTEGER NOT NULL, title TEXT NOT NULL, owner INTEGER NOT NULL,"
    " dateline INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS group_members (group_id INTEGER NOT NULL, mid INTEGER NOT NULL,"
    " dateline INTEGER NOT NULL, PRIMARY KEY(group_id, mid){rowid})",
    "CREATE TABLE IF NOT EXISTS friend_requests (id INTEGER PRIMARY KEY, mid INTEGER NOT NULL,"
    " fid INTEGER NOT NULL, message TEXT NOT NULL, state INTEGER NOT NULL,"
    " dateline INTEGER NOT NULL)",
    // Stored in both directions so that a member's friends are one lookup.
    "CREATE TABLE IF NOT EXISTS friendships (mid INTEGER NOT NULL, fid INTEGER NOT NULL,"
    " dateline INTEGER NOT NULL, PRIMARY KEY(mid, fid))",
    "CREATE TABLE IF NOT EXISTS push_tokens (token TEXT PRIMARY KEY, registered INTEGER NOT NULL,"
    " updated INTEGER NOT NULL)",
    // A code is good once; wrong tries against the number count on every live code of it.
    "CREATE TABLE IF NOT EXISTS sms_codes (id INTEGER PRIMARY KEY, phone TEXT NOT NULL,"
    " digest TEXT NOT NULL, dateline INTEGER NOT NULL, used INTEGER NOT NULL DEFAULT 0,"
    " tries INTEGER NOT NULL DEFAULT 0)",
    "CREATE INDEX IF NOT EXISTS sms_codes_phone ON sms_codes(phone, dateline)",
    // digest is the SHA-256 of the session token; the token itself is never stored.
    "CREATE TABLE IF NOT EXISTS sessions (digest TEXT PRIMARY KEY, mid INTEGER NOT NULL,"
    " created INTEGER NOT NULL, used INTEGER NOT NULL{rowid})",
    "CREATE INDEX IF NOT EXISTS sessions_mid ON sessions(mid)",
    // The chat store: every accepted message, one pending copy per receiver until that
    // receiver acknowledges it, and the senders' guids.
    "CREATE TABLE IF NOT EXISTS chat_messages (id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " type INTEGER NOT NULL, content TEXT NOT NULL, sender_code TEXT NOT NULL,"
    " sender_name TEXT NOT NULL, send_time INTEGER NOT NULL, group_id INTEGER NOT NULL,"
    " group_name TEXT NOT NULL, group_type TEXT NOT NULL, in_flight TEXT NOT NULL DEFAULT '')",
    "CREATE TABLE IF NOT EXISTS chat_pending (account TEXT NOT NULL, msg_id INTEGER NOT NULL,"
    " PRIMARY KEY (account, msg_id)) WITHOUT ROWID",
    "CREATE INDEX IF NOT EXISTS chat_pending_msg ON chat_pending(msg_id)",
    "CREATE TABLE IF NOT EXISTS chat_sent (sender TEXT NOT NULL, guid TEXT NOT NULL,"
    " msg_id INTEGER NOT NULL, dateline INTEGER NOT NULL, PRIMARY KEY (sender, guid))"
    " WITHOUT ROWID",
    // Push tokens registered through the AMF gateway and the cards they are for.
    "CREATE TABLE IF NOT EXISTS device_tokens (token TEXT PRIMARY KEY,"
    " registered INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS device_token_cards (token TEXT NOT NULL,"
    " position INTEGER NOT NULL, card TEXT NOT NULL, name TEXT NOT NULL,"
    " PRIMARY KEY (token, position))",
    "CREATE INDEX IF NOT EXISTS device_token_cards_card ON device_token_cards(card)",
};

// Columns that tables of a data folder made by an earlier server lack.
struct AddedColumn {
    const char *table;
    const char *column;
    const char *definition;
};
const AddedColumn kAddedColumns[] = {
    {"sms_codes", "used", "INTEGER NOT NULL DEFAULT 0"},
    {"sms_codes", "tries", "INTEGER NOT NULL DEFAULT 0"},
    // Receivers a message was handed to at once, their copies held in memory.
    {"chat_messages", "in_flight", "TEXT NOT NULL DEFAULT ''"},
};

bool run(QSqlQuery &q, const QString &sql, QString *error) {
    if (q.exec(sql))
        return true;
    *error = q.lastError().text();
    return false;
}

bool createVersion1(const QSqlDatabase &db, const SqlDialect &dialect, QString *error) {
    QSqlQuery q(db);
    const bool fresh = !dialect.hasTable(db, QStringLiteral("chat_messages"));
    for (const char *statement : kSchema) {
        if (!run(q, dialect.ddl(QString::fromUtf8(statement)), error))
            return false;
    }
    for (const AddedColumn &added : kAddedColumns) {
        const QString table = QString::fromLatin1(added.table);
        const QString column = QString::fromLatin1(added.column);
        if (!dialect.hasColumn(db, table, column) &&
            !run(q,
                 dialect.ddl(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                                 .arg(table, column, QString::fromLatin1(added.definition))),
                 error))
            return false;
    }
    // Clients remember the MsgIds they have filed; a new database must not hand out ids that
    // an old one did.
    if (fresh && !dialect.seedIds(db, QStringLiteral("chat_messages"),
                                  qint64(QRandomGenerator::system()->bounded(quint64(1) << 40)))) {
        *error = QStringLiteral("cannot seed the message ids");
        return false;
    }
    return true;
}

bool migrateIn(QSqlDatabase &db, const SqlDialect &dialect, QString *error) {
    QSqlQuery q(db);
    if (const QString lock = dialect.setupLock(); !lock.isEmpty() && !run(q, lock, error))
        return false;
    if (!run(q,
             dialect.ddl(QStringLiteral(
                 "CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)")),
             error) ||
        !run(q, QStringLiteral("SELECT MAX(version) FROM schema_version"), error))
        return false;
    const int version = q.next() ? q.value(0).toInt() : 0;
    q.finish();
    if (version > Schema::kVersion) {
        *error = QStringLiteral("the database was made by a newer server (schema %1, this one"
                                " knows %2)")
                     .arg(version)
                     .arg(Schema::kVersion);
        return false;
    }
    if (version == Schema::kVersion)
        return true;
    if (version < 1 && !createVersion1(db, dialect, error))
        return false;
    // Version 2: the senders' guids are appended to a log when one server writes the
    // database (the index over them is kept in memory).
    if (version < 2 &&
        !run(q,
             dialect.ddl(QStringLiteral(
                 "CREATE TABLE IF NOT EXISTS chat_sent_log (seq INTEGER PRIMARY KEY,"
                 " sender TEXT NOT NULL, guid TEXT NOT NULL, msg_id INTEGER NOT NULL,"
                 " dateline INTEGER NOT NULL)")),
             error))
        return false;
    if (!run(q, QStringLiteral("DELETE FROM schema_version"), error))
        return false;
    q.prepare(QStringLiteral("INSERT INTO schema_version (version) VALUES (?)"));
    q.addBindValue(Schema::kVersion);
    if (q.exec())
        return true;
    *error = q.lastError().text();
    return false;
}

} // namespace

bool Schema::migrate(QSqlDatabase db, QString *error) {
    const SqlDialect dialect = SqlDialect::of(db);
    if (!db.transaction()) {
        *error = db.lastError().text();
        return false;
    }
    if (migrateIn(db, dialect, error) && db.commit())
        return true;
    if (error->isEmpty())
        *error = db.lastError().text();
    db.rollback();
    return false;
}
