#include "SqliteStatement.h"

#include "ChatLog.h"

#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

sqlite3 *SqliteStatement::handleOf(const QSqlDatabase &db) {
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

SqliteStatement::SqliteStatement(sqlite3 *db, const char *sql) : m_db(db) {
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &m_statement, nullptr) !=
        SQLITE_OK) {
        qCWarning(lcChatServer) << "chat store: cannot prepare:" << sqlite3_errmsg(db);
        m_statement = nullptr;
    }
}

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(m_statement);
}

void SqliteStatement::bind(int position, const QString &text) {
    // Converted here, where it is several times faster than SQLite's own conversion.
    bindUtf8(position, text.toUtf8());
}

void SqliteStatement::bindUtf8(int position, const QByteArray &text) {
    // Kept until the statement ran (a shared copy) rather than copied by SQLite.
    m_texts.append(text);
    const QByteArray &utf8 = m_texts.constLast();
    // Never a null pointer, so that a null text is kept as "", not NULL.
    sqlite3_bind_text(m_statement, position + 1, utf8.isNull() ? "" : utf8.constData(),
                      int(utf8.size()), SQLITE_STATIC);
}

void SqliteStatement::bind(int position, qint64 value) {
    sqlite3_bind_int64(m_statement, position + 1, value);
}

bool SqliteStatement::exec(const char *what, qint64 *value) {
    int result = sqlite3_step(m_statement);
    if (value)
        *value = result == SQLITE_ROW ? sqlite3_column_int64(m_statement, 0) : 0;
    while (result == SQLITE_ROW)
        result = sqlite3_step(m_statement);
    if (result != SQLITE_DONE)
        qCWarning(lcChatServer) << "chat store:" << what << sqlite3_errmsg(m_db);
    // Reset at once: a write left running would hold up the commit.
    reset();
    return result == SQLITE_DONE;
}

bool SqliteStatement::exec(const char *what, QList<qint64> *values) {
    int result = sqlite3_step(m_statement);
    for (; result == SQLITE_ROW; result = sqlite3_step(m_statement))
        values->append(sqlite3_column_int64(m_statement, 0));
    if (result != SQLITE_DONE)
        qCWarning(lcChatServer) << "chat store:" << what << sqlite3_errmsg(m_db);
    reset();
    return result == SQLITE_DONE;
}

void SqliteStatement::reset() {
    sqlite3_reset(m_statement);
    // The texts bound go: nothing may point at them.
    sqlite3_clear_bindings(m_statement);
    m_texts.clear();
}

qint64 SqliteStatement::lastInsertId() const {
    return sqlite3_last_insert_rowid(m_db);
}

int SqliteStatement::changes() const {
    return sqlite3_changes(m_db);
}
