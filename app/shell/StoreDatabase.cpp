/*
 * Keeps typed values in two SQLite tables, one with a row per key and one with a row per object
 * member. Opening checks the file, replaces one that cannot be used, loads both tables into the
 * caller's Contents and then takes in the old JSON file. The tables are not read again afterwards,
 * and later writes do not touch the caller's copy. Writes go through exec(), which reuses queries
 * prepared once per SQL text. A non-empty connection name marks the store as open, and a depth
 * counter lets nested transactions share one commit.
 */
#include "StoreDatabase.h"

#include "Debug.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <limits>

namespace {

// Run at every open; IF NOT EXISTS leaves existing tables alone. The primary keys are what the ON
// CONFLICT clauses of write() and writeMember() match on.
const QString kSchema[] = {
    QStringLiteral("CREATE TABLE IF NOT EXISTS entries (key TEXT PRIMARY KEY, type TEXT NOT NULL,"
                   " value TEXT NOT NULL)"),
    QStringLiteral("CREATE TABLE IF NOT EXISTS members (key TEXT NOT NULL, member TEXT NOT NULL,"
                   " value TEXT NOT NULL, PRIMARY KEY (key, member))"),
};

// QFile::rename() does not overwrite, so an earlier kept copy is removed first and only the latest
// one remains.
void moveAside(const QString &path, const QString &suffix) {
    const QString kept = path + suffix;
    QFile::remove(kept);
    QFile::rename(path, kept);
}

} // namespace

StoreDatabase::StoreDatabase() = default;

StoreDatabase::~StoreDatabase() {
    close();
}

QPair<QString, QString> StoreDatabase::encode(const QVariant &value) {
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return {QStringLiteral("bool"), value.toBool() ? QStringLiteral("1") : QStringLiteral("0")};
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return {QStringLiteral("int"), value.toString()};
    case QMetaType::Double:
    case QMetaType::Float:
        // 17 significant digits bring back the same double: 0.1 is kept as 0.10000000000000001.
        return {QStringLiteral("double"),
                QString::number(value.toDouble(), 'g', std::numeric_limits<double>::max_digits10)};
    // These share one tag, so a byte array or a character comes back from decode() as a QString.
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QChar:
        return {QStringLiteral("text"), value.toString()};
    default:
        // A JSON document needs an array or object at its top, so the value is wrapped in a
        // one-element array: a map {"a":1} is kept as [{"a":1}], and decode() unwraps it.
        return {
            QStringLiteral("json"),
            QString::fromUtf8(
                QJsonDocument::fromVariant(QVariantList{value}).toJson(QJsonDocument::Compact))};
    }
}

QVariant StoreDatabase::decode(const QString &type, const QString &text) {
    bool ok = false;
    if (type == QLatin1String("bool"))
        return text == QLatin1String("1");
    if (type == QLatin1String("int")) {
        const qlonglong n = text.toLongLong(&ok);
        if (!ok)
            return {};
        // The stored tag does not record the integer's width, so the size decides: 42 comes back
        // as int, 2147483648 as qlonglong.
        if (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max())
            return int(n);
        return n;
    }
    if (type == QLatin1String("double")) {
        const double d = text.toDouble(&ok);
        return ok ? QVariant(d) : QVariant();
    }
    if (type == QLatin1String("text"))
        return text;
    if (type == QLatin1String("json")) {
        const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
        return doc.isArray() && doc.array().size() == 1 ? doc.array().at(0).toVariant()
                                                        : QVariant();
    }
    return {};
}

bool StoreDatabase::open(const QString &path, const QString &legacyJsonPath, Contents &contents) {
    contents = {};
    // SQLite creates a missing file but not a missing folder.
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        Debug::out(QStringLiteral("local store not writable"), path);
        return false;
    }
    if (!openFile(path)) {
        // Not a store we can read: kept aside so that nothing is lost for good.
        close();
        // These belong to the database being moved aside; left here, they would lie beside the new
        // file made under the same name.
        for (const QString &part : {QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(path + part);
        // The first attempt can also fail without leaving a file, and then there is nothing to
        // keep.
        if (QFile::exists(path)) {
            moveAside(path, QStringLiteral(".damaged"));
            Debug::out(QStringLiteral("local store damaged, starting empty; kept as"),
                       path + QStringLiteral(".damaged"));
        }
        if (!openFile(path)) {
            // Clears the connection name, so isOpen() is false and later writes return false at
            // once.
            close();
            Debug::out(QStringLiteral("local store not writable"), path);
            return false;
        }
    }
    // Has to come before migrate(), which looks in contents to see which keys the new store
    // already has.
    load(contents);
    if (QFile::exists(legacyJsonPath))
        migrate(legacyJsonPath, contents);
    return true;
}

// On failure the connection stays registered under m_connection, so the caller must close() before
// trying again.
bool StoreDatabase::openFile(const QString &path) {
    // Qt keeps connections in a process-wide registry by name; a fresh UUID keeps two stores, or
    // two openings of one, apart.
    m_connection = QStringLiteral("kidlark-store-") + QUuid::createUuid().toString(QUuid::Id128);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(path);
    if (!db.open())
        return false;
    // SQLite does not read the file's content on opening, so db.open() can succeed on a damaged
    // file. The check answers with the single row "ok" when it finds nothing wrong.
    QSqlQuery check(db);
    // A file that is not SQLite fails here already; a damaged one fails the check.
    const bool sound = check.exec(QStringLiteral("PRAGMA quick_check")) && check.next() &&
                       check.value(0).toString() == QLatin1String("ok");
    // SQLite refuses to switch to WAL while another statement is still reading.
    check.finish();
    if (!sound)
        return false;
    // Committed writes survive the application's end at any moment; WAL keeps a write the
    // size of its own row.
    // Deleted rows are overwritten, so that a value removed (a password moved to the
    // credential store) does not linger in free pages.
    if (!exec(QStringLiteral("PRAGMA journal_mode=WAL")) ||
        !exec(QStringLiteral("PRAGMA synchronous=NORMAL")) ||
        !exec(QStringLiteral("PRAGMA secure_delete=ON")))
        return false;
    for (const QString &statement : kSchema)
        if (!exec(statement))
            return false;
    return true;
}

void StoreDatabase::close() {
    if (m_connection.isEmpty())
        return;
    // The cached queries use the connection, so they must go before it is closed and removed.
    m_queries.clear();
    {
        // The inner block ends this handle before removeDatabase(), which expects no QSqlDatabase
        // for the name to be in use.
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
    m_connection.clear();
}

// The map owns the query; the pointer stays valid until close(). A statement that fails to prepare
// is not cached, so the next call tries it again.
QSqlQuery *StoreDatabase::prepared(const QString &sql) {
    auto it = m_queries.find(sql);
    if (it != m_queries.end())
        return it->second.get();
    auto query = std::make_unique<QSqlQuery>(QSqlDatabase::database(m_connection, false));
    query->setForwardOnly(true);
    if (!query->prepare(sql)) {
        Debug::out(QStringLiteral("local store statement refused"), query->lastError().text());
        return nullptr;
    }
    return m_queries.emplace(sql, std::move(query)).first->second.get();
}

// Binds are positional: the first fills the first "?" and their number must match the statement.
bool StoreDatabase::exec(const QString &sql, const QVariantList &binds) {
    if (m_connection.isEmpty())
        return false;
    QSqlQuery *query = prepared(sql);
    if (!query)
        return false;
    for (int i = 0; i < binds.size(); ++i)
        query->bindValue(i, binds.at(i));
    const bool ok = query->exec();
    if (!ok)
        Debug::out(QStringLiteral("local store write failed"), query->lastError().text());
    // Resets the cached statement, so that it holds no lock or open result until its next use.
    query->finish();
    return ok;
}

void StoreDatabase::load(Contents &contents) {
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery entries(db);
    entries.setForwardOnly(true);
    if (entries.exec(QStringLiteral("SELECT key, type, value FROM entries"))) {
        while (entries.next()) {
            // An unreadable row is left out of contents but stays in the table until its key is
            // written or removed.
            const QVariant value = decode(entries.value(1).toString(), entries.value(2).toString());
            if (value.isValid())
                contents.values.insert(entries.value(0).toString(), value);
            else
                Debug::out(QStringLiteral("local store entry unreadable, dropped"),
                           entries.value(0).toString());
        }
    }
    // Member values stay unparsed JSON bytes here.
    QSqlQuery members(db);
    members.setForwardOnly(true);
    if (members.exec(QStringLiteral("SELECT key, member, value FROM members")))
        while (members.next())
            contents.members[members.value(0).toString()].insert(
                members.value(1).toString(), members.value(2).toString().toUtf8());
}

// Expects {"values": {key: {"t": type, "v": value}}}. If the file cannot be opened or the commit
// fails, it stays in place and the next open() tries it again.
void StoreDatabase::migrate(const QString &legacyJsonPath, Contents &contents) {
    QFile file(legacyJsonPath);
    if (!file.open(QIODevice::ReadOnly)) {
        Debug::out(QStringLiteral("earlier local store not readable"), legacyJsonPath);
        return;
    }
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    // Closed before it may be renamed or removed, which Windows refuses for an open file.
    file.close();
    // For a document that is not an object this is undefined, and the test below catches it.
    const QJsonValue values = doc.object().value(QStringLiteral("values"));
    if (error.error != QJsonParseError::NoError || !doc.isObject() || !values.isObject()) {
        moveAside(legacyJsonPath, QStringLiteral(".damaged"));
        Debug::out(QStringLiteral("local store damaged, starting empty; kept as"),
                   legacyJsonPath + QStringLiteral(".damaged"), error.errorString());
        return;
    }
    const QJsonObject stored = values.toObject();
    // One transaction around the loop makes a single commit of all the keys instead of one for
    // each.
    transaction();
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        const QJsonObject entry = it.value().toObject();
        const QString type = entry.value(QStringLiteral("t")).toString();
        const QJsonValue v = entry.value(QStringLiteral("v"));
        // Stays invalid when the tag is unknown or does not fit the JSON type, and the entry is
        // then skipped. An integer is expected as text: {"t":"int","v":"42"} passes through
        // decode() and becomes the int 42.
        QVariant value;
        if (type == QLatin1String("bool") && v.isBool())
            value = v.toBool();
        else if (type == QLatin1String("int") && v.isString())
            value = decode(type, v.toString());
        else if (type == QLatin1String("double") && v.isDouble())
            value = v.toDouble();
        else if (type == QLatin1String("text") && v.isString())
            value = v.toString();
        else if (type == QLatin1String("json") && !v.isUndefined())
            value = v.toVariant();
        if (!value.isValid()) {
            Debug::out(QStringLiteral("local store entry unreadable, dropped"), it.key());
            continue;
        }
        // Keys written since the move win over what the old file held.
        if (contents.values.contains(it.key()) || contents.members.contains(it.key()))
            continue;
        write(it.key(), value);
        contents.values.insert(it.key(), value);
    }
    if (!commit())
        return;
    // Everything is in the new store now; the old file may hold a password in the clear.
    QFile::remove(legacyJsonPath);
    Debug::out(QStringLiteral("local store moved to"),
               QSqlDatabase::database(m_connection, false).databaseName());
}

// Has to run outside a transaction, since SQLite does not checkpoint while the same connection is
// writing.
bool StoreDatabase::scrub() {
    // Earlier page images live on in the write-ahead log until it is checkpointed.
    return exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
}

// Replaces the type along with the value, so a key can change from a number to a text. Rows the
// key has in members are left as they are.
bool StoreDatabase::write(const QString &key, const QVariant &value) {
    auto [type, text] = encode(value);
    // A null QString would be bound as NULL, which the NOT NULL column refuses.
    if (text.isNull())
        text = QStringLiteral(""); // an empty text, not SQL's NULL
    return exec(QStringLiteral("INSERT INTO entries (key, type, value) VALUES (?, ?, ?)"
                               " ON CONFLICT(key) DO UPDATE SET type = excluded.type,"
                               " value = excluded.value"),
                {key, type, text});
}

// A key may have rows in either table. The two deletes are separate commits unless the caller
// holds a transaction.
bool StoreDatabase::remove(const QString &key) {
    return exec(QStringLiteral("DELETE FROM entries WHERE key = ?"), {key}) &&
           exec(QStringLiteral("DELETE FROM members WHERE key = ?"), {key});
}

bool StoreDatabase::writeMember(const QString &key, const QString &member, const QByteArray &json) {
    return exec(QStringLiteral("INSERT INTO members (key, member, value) VALUES (?, ?, ?)"
                               " ON CONFLICT(key, member) DO UPDATE SET value = excluded.value"),
                {key, member, QString::fromUtf8(json)});
}

// Removing a member that does not exist also succeeds, as a DELETE matching no row is no error.
bool StoreDatabase::removeMember(const QString &key, const QString &member) {
    return exec(QStringLiteral("DELETE FROM members WHERE key = ? AND member = ?"), {key, member});
}

// Each call needs its own commit(). With two nested calls the depth goes 1, 2; the first commit()
// lowers it to 1 and writes nothing, the second reaches 0 and commits.
bool StoreDatabase::transaction() {
    if (m_connection.isEmpty())
        return false;
    // Nested calls join the outer transaction.
    if (m_depth++ > 0)
        return true;
    return QSqlDatabase::database(m_connection, false).transaction();
}

// True from an inner call only means that the depth was lowered; the outermost call reports the
// real commit.
bool StoreDatabase::commit() {
    if (m_connection.isEmpty() || m_depth == 0)
        return false;
    if (--m_depth > 0)
        return true;
    return QSqlDatabase::database(m_connection, false).commit();
}
