/*
 * Runs the server's SQL on one named Qt connection, to an SQLite file or a PostgreSQL server.
 * open() registers the connection, opens it and brings the schema up to date before anything else
 * may use it. The query methods all go through run(), which keeps prepared statements by their
 * text and returns a reference to the cached query; each method reads what it needs and finishes
 * the query before it returns. Writes are counted by table and rollbacks in total. Settings,
 * password hashes and push tokens are handled on top of these methods.
 */
#include "Database.h"

#include "ConstantTime.h"
#include "DatabaseAddress.h"
#include "DatabaseError.h"
#include "Schema.h"
#include "ServerLog.h"
#include "SqlDialect.h"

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

// Written into each new hash. checkPassword() takes the rounds from the stored text, so a change
// here leaves existing passwords valid.
constexpr int kPasswordRounds = 2000;

// Statements kept per connection at most; beyond it the cache starts again.
constexpr int kMaxStatements = 512;

// The table a writing statement changes, in lower case; empty for anything else.
QString writtenTable(const QString &sql) {
    // "INSERT OR IGNORE INTO Push_Items ..." gives "push_items". A statement that begins with WITH
    // or quotes its table name does not match, so its change would go uncounted.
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

// Values are kept under their column names, so joined columns of the same name need an alias, as
// lesson_title has in getMysub.
Database::Row rowOf(const QSqlQuery &q, const QStringList &names) {
    Database::Row row;
    for (int i = 0; i < names.size(); ++i)
        row.insert(names[i], q.value(i));
    return row;
}

} // namespace

// The object's address in the name gives each Database a connection of its own in Qt's global
// list.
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
    {
        // The block ends this handle's life before openConnection(), which may have to remove the
        // connection; Qt wants no handle left by then.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(QDir(dataDir).filePath(QStringLiteral("kidlark.sqlite")));
    }
    return openConnection(error);
}

bool Database::open(const DatabaseAddress &address, QString *error) {
    close();
    // Checked first, so that a missing driver gets a message saying what to install.
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"))) {
        *error = QStringLiteral("Qt's PostgreSQL driver is not installed (libqt6sql6-psql)");
        return false;
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
        db.setHostName(address.host);
        db.setPort(address.port);
        db.setDatabaseName(address.database);
        db.setUserName(address.user);
        // When no password is set, libpq looks for one itself, in PGPASSWORD or its password file.
        if (!address.password.isEmpty())
            db.setPassword(address.password);
        db.setConnectOptions(QStringLiteral("application_name=kidlark-server"));
    }
    return openConnection(error);
}

bool Database::openConnection(QString *error) {
    bool opened = false;
    {
        QSqlDatabase db = connection();
        opened = db.open();
        if (!opened)
            *error = db.lastError().text();
    }
    // If opening or the migration fails, the connection is removed again, so a failed open()
    // leaves the object closed. The error text was copied above, while the handle still existed.
    if (!opened || !createSchema(error)) {
        close();
        return false;
    }
    return true;
}

bool Database::isPostgres() const {
    return SqlDialect::of(connection()).isPostgres();
}

bool Database::createSchema(QString *error) {
    QSqlDatabase db = connection();
    {
        QSqlQuery q(db);
        // The connection's settings are made before the migration, and the query is gone by the
        // time it starts.
        for (const QString &statement : SqlDialect::of(db).connectionSetup()) {
            q.exec(statement);
            q.finish(); // a PRAGMA answers with a row; the migration commits after it
        }
    }
    return Schema::migrate(db, error);
}

void Database::close() {
    // The cached queries belong to the connection and must go before it is removed. A second
    // close() finds no connection and returns.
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
    // The false keeps Qt from opening a closed connection by itself.
    return QSqlDatabase::database(m_name, false);
}

// The reference points into the cache: running the same SQL again resets the query and its rows.
// Callers must finish() it when done and not keep it.
QSqlQuery &Database::run(const QString &sql, const QVariantList &binds) const {
    auto it = m_statements.find(sql);
    if (it == m_statements.end()) {
        // This destroys all the cached queries, so none of them may still be in use when a new
        // statement is run.
        if (m_statements.size() >= std::size_t(kMaxStatements))
            m_statements.clear();
        QSqlQuery q(connection());
        // Rows are read once, in order: no copy of each is kept for going back.
        q.setForwardOnly(true);
        // A statement that fails to prepare is not cached; the next call tries it again.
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
    // Counted before the statement runs, so a failed write counts too. A cache that compares the
    // counts may then read again for nothing, but does not miss a change.
    if (!it->second.writes.isEmpty())
        ++m_changes[it->second.writes];
    if (!q.exec()) {
        const QString error = q.lastError().text();
        // The query stays in the cache after a failure, so it is reset here for its next use.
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
    // The columns id, title, cover give the order 2, 0, 1, as cover comes first by name.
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

void Database::forEachRow(const QString &sql, const QVariantList &binds,
                          const std::function<void(const QSqlQuery &)> &visit) const {
    // Hands out rows as they are read, without collecting them. visit must not run the same SQL
    // again, since that would restart the query it is being called from.
    QSqlQuery &q = run(sql, binds);
    try {
        while (q.next())
            visit(q);
    } catch (...) {
        // The query outlives the exception in the cache; left unfinished, it would keep SQLite's
        // read lock.
        q.finish();
        throw;
    }
    q.finish();
}

std::optional<Database::Row> Database::selectOne(const QString &sql,
                                                 const QVariantList &binds) const {
    // Only the first row is read, and further ones are dropped by finish(). No row gives an empty
    // optional.
    QSqlQuery &q = run(sql, binds);
    std::optional<Row> row;
    if (q.next())
        row = rowOf(q, fieldNames(q));
    q.finish();
    return row;
}

QVariant Database::scalar(const QString &sql, const QVariantList &binds) const {
    QSqlQuery &q = run(sql, binds);
    // No row gives an invalid QVariant, which converts to 0 or an empty string; callers cannot
    // tell it from a NULL that way.
    const QVariant value = q.next() ? q.value(0) : QVariant();
    q.finish();
    return value;
}

qint64 Database::insert(const QString &sql, const QVariantList &binds) {
    // PostgreSQL has no last insert id: it says the new id with the insert. SQLite's is the
    // rowid, also for a table without an id column.
    const bool returning = isPostgres();
    // The SQL must not end in a semicolon or have a RETURNING of its own, and on PostgreSQL the
    // table needs an id column. For others, such as settings with its key, there is execute().
    QSqlQuery &q = run(returning ? sql + QStringLiteral(" RETURNING id") : sql, binds);
    qint64 id = 0;
    if (returning)
        id = q.next() ? q.value(0).toLongLong() : 0;
    else
        id = q.lastInsertId().toLongLong();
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
    // The chat server writes the same file on a connection of its own.
    QSqlDatabase db = connection();
    return SqlDialect::of(db).beginWriting(db);
}
void Database::idsGivenUpTo(const QString &table) {
    // SQLite counts on from the highest rowid by itself.
    const SqlDialect dialect = SqlDialect::of(connection());
    if (!dialect.isPostgres())
        return;
    // For rows inserted with their ids given, up to 57 for example, the counter is seeded with 57;
    // an empty table gives 0. A table name cannot be bound, so it goes into the text and must be a
    // plain identifier.
    const qint64 highest =
        scalar(QStringLiteral("SELECT COALESCE(MAX(id), 0) FROM %1").arg(table)).toLongLong();
    if (!dialect.seedIds(connection(), table, highest))
        throw DatabaseError("cannot move the id counter of " + table.toStdString());
}

void Database::lockForSetup() {
    // An empty text means that the database needs no lock statement.
    if (const QString lock = SqlDialect::of(connection()).setupLock(); !lock.isEmpty())
        execute(lock);
}

bool Database::commit() {
    return connection().commit();
}
void Database::rollback() {
    // What caches read inside the transaction may be gone with it.
    ++m_rollbacks;
    connection().rollback();
}

// A key that was never set reads as an empty string, just like one set to an empty value.
QString Database::setting(const QString &key) const {
    return scalar(QStringLiteral("SELECT value FROM settings WHERE key = ?"), {key}).toString();
}

void Database::setSetting(const QString &key, const QString &value) {
    execute(QStringLiteral("INSERT INTO settings (key, value) VALUES (?, ?)"
                           " ON CONFLICT(key) DO UPDATE SET value = excluded.value"),
            {key, value});
}

// Takes the password's MD5 as hex, lowered so that either case gives the same key. The result is
// "pbkdf2$2000$", 32 hex digits of random salt, "$" and 64 hex digits of key; hex has no "$", so
// it splits cleanly into four parts.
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
    // Derived with the salt, rounds and length of the stored hash, so that both keys can be
    // compared. Where the stored key is empty, equal() returns false.
    const QByteArray key =
        QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, md5Hex.toLower().toUtf8(),
                                           salt, parts[1].toInt(), quint64(expected.size()));
    return ConstantTime::equal(key, expected);
}

void Database::recordPushToken(const QString &token) {
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // A new token gets the same time twice; for a known one only updated moves, and registered
    // keeps the first time.
    execute(QStringLiteral("INSERT INTO push_tokens (token, registered, updated) VALUES (?, ?, ?)"
                           " ON CONFLICT(token) DO UPDATE SET updated = excluded.updated"),
            {token, now, now});
}

bool Database::hasPushToken(const QString &token) const {
    return scalar(QStringLiteral("SELECT COUNT(*) FROM push_tokens WHERE token = ?"), {token})
               .toInt() > 0;
}
