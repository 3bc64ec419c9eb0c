#include "Database.h"

#include "ConstantTime.h"
#include "DatabaseError.h"
#include "ServerLog.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QJsonValue>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <numeric>

namespace {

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
    " dateline INTEGER NOT NULL, PRIMARY KEY(group_id, mid))",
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
    " created INTEGER NOT NULL, used INTEGER NOT NULL)",
    "CREATE INDEX IF NOT EXISTS sessions_mid ON sessions(mid)",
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
};

constexpr int kPasswordRounds = 2000;

// Statements kept per connection at most; beyond it the cache starts again.
constexpr int kMaxStatements = 512;

// The table a writing statement changes, in lower case; empty for anything else.
QString writtenTable(const QString &sql) {
    static const QRegularExpression write(
        QStringLiteral("^\\s*(?:(?:INSERT(?:\\s+OR\\s+\\w+)?|REPLACE)\\s+INTO|UPDATE|DELETE\\s+"
                       "FROM)\\s+(\\w+)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = write.match(sql);
    return m.hasMatch() ? m.captured(1).toLower() : QString();
}

QStringList fieldNames(const QSqlQuery &q) {
    QStringList names;
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i)
        names.append(rec.fieldName(i));
    return names;
}

Database::Row rowOf(const QSqlQuery &q, const QStringList &names) {
    Database::Row row;
    for (int i = 0; i < names.size(); ++i)
        row.insert(names[i], q.value(i));
    return row;
}

} // namespace

Database::Database() : m_name(QStringLiteral("kidlark-server-%1").arg(quintptr(this), 0, 16)) {}

Database::~Database() {
    close();
}

bool Database::open(const QString &dataDir, QString *error) {
    close();
    if (!QDir().mkpath(dataDir)) {
        *error = QStringLiteral("cannot create the data folder %1").arg(dataDir);
        return false;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    db.setDatabaseName(QDir(dataDir).filePath(QStringLiteral("kidlark.sqlite")));
    if (!db.open()) {
        *error = db.lastError().text();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        return false;
    }
    return createSchema(error);
}

bool Database::createSchema(QString *error) {
    QSqlDatabase db = connection();
    QSqlQuery q(db);
    q.exec(QStringLiteral("PRAGMA foreign_keys = ON"));
    q.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
    // The chat store's tables grow with every message; SQLite's default 2 MB of cache would
    // make most of their writes read a page from the file first.
    q.exec(QStringLiteral("PRAGMA cache_size = -65536"));
    for (const char *statement : kSchema) {
        if (!q.exec(QString::fromUtf8(statement))) {
            *error = q.lastError().text();
            return false;
        }
    }
    for (const AddedColumn &added : kAddedColumns) {
        const QString table = QString::fromLatin1(added.table);
        const QString column = QString::fromLatin1(added.column);
        bool present = false;
        q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table));
        while (q.next())
            present = present || q.value(1).toString() == column;
        if (!present && !q.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                                    .arg(table, column, QString::fromLatin1(added.definition)))) {
            *error = q.lastError().text();
            return false;
        }
    }
    return true;
}

void Database::close() {
    m_statements.clear();
    if (!QSqlDatabase::contains(m_name))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

bool Database::isOpen() const {
    return QSqlDatabase::contains(m_name) && QSqlDatabase::database(m_name, false).isOpen();
}

QSqlDatabase Database::connection() const {
    return QSqlDatabase::database(m_name, false);
}

QSqlQuery &Database::run(const QString &sql, const QVariantList &binds) const {
    auto it = m_statements.find(sql);
    if (it == m_statements.end()) {
        if (m_statements.size() >= std::size_t(kMaxStatements))
            m_statements.clear();
        QSqlQuery q(connection());
        // Rows are read once, in order: no copy of each is kept for going back.
        q.setForwardOnly(true);
        if (!q.prepare(sql))
            throw DatabaseError(q.lastError().text().toStdString());
        it = m_statements.emplace(sql, Statement{std::move(q), writtenTable(sql)}).first;
    }
    QSqlQuery &q = it->second.query;
    for (int i = 0; i < binds.size(); ++i) {
        const QVariant &v = binds[i];
        // A null QString would bind as NULL; only an untyped QVariant means NULL here.
        if (v.typeId() == QMetaType::QString && v.toString().isNull())
            q.bindValue(i, QStringLiteral(""));
        else
            q.bindValue(i, v);
    }
    if (!it->second.writes.isEmpty())
        ++m_changes[it->second.writes];
    if (!q.exec()) {
        const QString error = q.lastError().text();
        q.finish();
        qCWarning(lcServer) << "statement failed:" << error;
        throw DatabaseError(error.toStdString());
    }
    return q;
}

QVector<Database::Row> Database::select(const QString &sql, const QVariantList &binds) const {
    QSqlQuery &q = run(sql, binds);
    QVector<Row> rows;
    const QStringList names = fieldNames(q);
    while (q.next())
        rows.append(rowOf(q, names));
    q.finish();
    return rows;
}

QVector<QJsonObject> Database::selectObjects(const QString &sql, const QVariantList &binds) const {
    QSqlQuery &q = run(sql, binds);
    const QStringList names = fieldNames(q);
    // Inserted in the order of their names, each insert appends.
    std::vector<int> order(names.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return names[a] < names[b]; });
    QVector<QJsonObject> rows;
    while (q.next()) {
        QJsonObject row;
        for (const int i : order)
            row.insert(names[i], QJsonValue::fromVariant(q.value(i)));
        rows.append(std::move(row));
    }
    q.finish();
    return rows;
}

std::optional<Database::Row> Database::selectOne(const QString &sql,
                                                 const QVariantList &binds) const {
    QSqlQuery &q = run(sql, binds);
    std::optional<Row> row;
    if (q.next())
        row = rowOf(q, fieldNames(q));
    q.finish();
    return row;
}

QVariant Database::scalar(const QString &sql, const QVariantList &binds) const {
    QSqlQuery &q = run(sql, binds);
    const QVariant value = q.next() ? q.value(0) : QVariant();
    q.finish();
    return value;
}

qint64 Database::insert(const QString &sql, const QVariantList &binds) {
    QSqlQuery &q = run(sql, binds);
    const qint64 id = q.lastInsertId().toLongLong();
    q.finish();
    return id;
}

int Database::execute(const QString &sql, const QVariantList &binds) {
    QSqlQuery &q = run(sql, binds);
    const int changed = q.numRowsAffected();
    q.finish();
    return changed;
}

bool Database::transaction() {
    return connection().transaction();
}
bool Database::commit() {
    return connection().commit();
}
void Database::rollback() {
    // What caches read inside the transaction may be gone with it.
    ++m_rollbacks;
    connection().rollback();
}

QString Database::setting(const QString &key) const {
    return scalar(QStringLiteral("SELECT value FROM settings WHERE key = ?"), {key}).toString();
}

void Database::setSetting(const QString &key, const QString &value) {
    execute(QStringLiteral("INSERT INTO settings (key, value) VALUES (?, ?)"
                           " ON CONFLICT(key) DO UPDATE SET value = excluded.value"),
            {key, value});
}

QString Database::hashPassword(const QString &md5Hex) {
    QByteArray salt(16, Qt::Uninitialized);
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    const QByteArray key = QPasswordDigestor::deriveKeyPbkdf2(
        QCryptographicHash::Sha256, md5Hex.toLower().toUtf8(), salt, kPasswordRounds, 32);
    return QStringLiteral("pbkdf2$%1$%2$%3")
        .arg(kPasswordRounds)
        .arg(QString::fromLatin1(salt.toHex()), QString::fromLatin1(key.toHex()));
}

bool Database::checkPassword(const QString &md5Hex, const QString &stored) {
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != QLatin1String("pbkdf2"))
        return false;
    const QByteArray salt = QByteArray::fromHex(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromHex(parts[3].toLatin1());
    const QByteArray key =
        QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, md5Hex.toLower().toUtf8(),
                                           salt, parts[1].toInt(), quint64(expected.size()));
    return ConstantTime::equal(key, expected);
}

void Database::recordPushToken(const QString &token) {
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    execute(QStringLiteral("INSERT INTO push_tokens (token, registered, updated) VALUES (?, ?, ?)"
                           " ON CONFLICT(token) DO UPDATE SET updated = excluded.updated"),
            {token, now, now});
}

bool Database::hasPushToken(const QString &token) const {
    return scalar(QStringLiteral("SELECT COUNT(*) FROM push_tokens WHERE token = ?"), {token})
               .toInt() > 0;
}
