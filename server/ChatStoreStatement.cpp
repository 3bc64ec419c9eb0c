/*
 * Runs one SQL statement either straight on an SQLite handle or through Qt SQL, as the constructor
 * decides once for the object's life. The other calls go to whichever of m_direct and m_query was
 * set, so callers bind and execute the same way on both. Values are bound first, then exec() runs
 * the statement, and changes() and lastInsertId() are read after it.
 */
#include "ChatStoreStatement.h"

#include "ChatLog.h"
#include "SqliteStatement.h"

#include <QSqlError>
#include <QVariant>

namespace {

// A null QString binds as NULL through Qt SQL; empty texts are kept as "".
QString nonNull(const QString &s) {
    return s.isNull() ? QStringLiteral("") : s;
}

} // namespace

ChatStoreStatement::ChatStoreStatement(QSqlDatabase &db, sqlite3 *handle, const QByteArray &sql) {
    if (handle) {
        m_direct = std::make_unique<SqliteStatement>(handle, sql.constData());
    } else {
        m_query.emplace(db);
        m_query->prepare(QString::fromLatin1(sql));
    }
}

ChatStoreStatement::~ChatStoreStatement() = default;

// Can be false only for a direct statement; ChatStoreWriter then turns to Qt SQL instead.
bool ChatStoreStatement::isValid() const {
    return !m_direct || m_direct->isValid();
}

void ChatStoreStatement::bind(int position, const QString &text) {
    if (m_direct)
        m_direct->bind(position, text);
    else
        m_query->bindValue(position, nonNull(text));
}

void ChatStoreStatement::bindUtf8(int position, const QByteArray &text) {
    if (m_direct)
        m_direct->bindUtf8(position, text);
    else
        m_query->bindValue(position, QString::fromUtf8(text));
}

void ChatStoreStatement::bind(int position, qint64 value) {
    if (m_direct)
        m_direct->bind(position, value);
    else
        m_query->bindValue(position, value);
}

bool ChatStoreStatement::exec(const char *what, qint64 *value) {
    if (m_direct)
        return m_direct->exec(what, value);
    if (!exec(*m_query, what))
        return false;
    if (value) {
        *value = m_query->next() ? m_query->value(0).toLongLong() : 0;
        // Ends the result set after its first row, so that a query kept for reuse holds no cursor
        // open until its next run.
        m_query->finish();
    }
    return true;
}

bool ChatStoreStatement::exec(const char *what, QList<qint64> *values) {
    if (m_direct)
        return m_direct->exec(what, values);
    if (!exec(*m_query, what))
        return false;
    while (m_query->next())
        values->append(m_query->value(0).toLongLong());
    m_query->finish();
    return true;
}

int ChatStoreStatement::changes() const {
    return m_direct ? m_direct->changes() : m_query->numRowsAffected();
}

// 0 through Qt SQL, where storeRows() takes the ids from RETURNING instead.
qint64 ChatStoreStatement::lastInsertId() const {
    return m_direct ? m_direct->lastInsertId() : 0;
}

bool ChatStoreStatement::exec(QSqlQuery &q, const char *what) {
    if (q.exec())
        return true;
    qCWarning(lcChatServer) << "chat store:" << what << q.lastError().text();
    return false;
}
