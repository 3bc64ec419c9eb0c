/*
 * Runs a query and hands its rows to a callback on one of two paths. With an open SQLite
 * connection and bindable values, forEachRow() takes a kept statement, binds the values and steps
 * through it; otherwise Database runs the query. A Row points to either the statement or the
 * query, and its readers choose by which is set. The kept statements belong to the connection in
 * m_handle and are dropped together.
 */
#include "ApiRowReader.h"

#include "ApiJsonWriter.h"
#include "Database.h"
#include "DatabaseError.h"
#include "ServerLog.h"
#include "SqliteStatement.h"

#include <QSqlDriver>

#include <sqlite3.h>

namespace {

// Statements kept at most; beyond it they are prepared afresh.
constexpr std::size_t kMaxStatements = 64;

// Resets the statement however the visit ends, so that it holds no read lock.
struct ResetAfter {
    sqlite3_stmt *statement;
    ~ResetAfter() {
        sqlite3_reset(statement);
        // A reset alone keeps the bound values, so a kept statement would hold on to its last
        // texts.
        sqlite3_clear_bindings(statement);
    }
};

DatabaseError errorOf(sqlite3 *handle) {
    // Copied at once, because a later call on the handle, such as the reset during unwinding, may
    // replace SQLite's message.
    const QString error = QString::fromUtf8(sqlite3_errmsg(handle));
    qCWarning(lcServer) << "statement failed:" << error;
    return DatabaseError(error.toStdString());
}

bool bindable(const QVariant &value) {
    // One value of another type sends the whole statement through Database; bound as an integer
    // below, a double would lose its fraction.
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::QString:
        return true;
    default:
        return false;
    }
}

} // namespace

ApiRowReader::~ApiRowReader() {
    forget();
}

void ApiRowReader::forget() {
    for (auto &[sql, statement] : m_statements)
        sqlite3_finalize(statement);
    m_statements.clear();
    m_handle = nullptr;
}

sqlite3 *ApiRowReader::sqliteHandle() const {
    const QSqlDatabase connection = m_db.connection();
    return connection.isOpen() ? SqliteStatement::handleOf(connection) : nullptr;
}

sqlite3_stmt *ApiRowReader::statement(sqlite3 *handle, const QString &sql) {
    // A statement runs only on the connection it was prepared on, so another handle drops them
    // all.
    if (handle != m_handle) {
        forget();
        m_handle = handle;
    }
    if (const auto it = m_statements.find(sql); it != m_statements.end())
        return it->second;
    // At the limit all kept statements go, not just the oldest. forget() also clears m_handle; if
    // it were not set again, the next call would drop the statement prepared here.
    if (m_statements.size() >= kMaxStatements) {
        forget();
        m_handle = handle;
    }
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *prepared = nullptr;
    if (sqlite3_prepare_v3(handle, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT,
                           &prepared, nullptr) != SQLITE_OK)
        throw errorOf(handle);
    m_statements.emplace(sql, prepared);
    return prepared;
}

void ApiRowReader::forEachRow(const QString &sql, const QVariantList &binds,
                              const std::function<void(const Row &)> &visit) {
    sqlite3 *handle = sqliteHandle();
    if (!handle || !std::all_of(binds.begin(), binds.end(), bindable)) {
        m_db.forEachRow(sql, binds, [&](const QSqlQuery &q) {
            Row row;
            row.m_query = &q;
            visit(row);
        });
        return;
    }
    sqlite3_stmt *prepared = statement(handle, sql);
    // In place before the first bind, so that an exception from a bind, a step or visit also
    // leaves the statement ready: SQLite refuses to bind to one that is still being stepped.
    const ResetAfter reset{prepared};
    for (int i = 0; i < binds.size(); ++i) {
        const QVariant &value = binds[i];
        int result = SQLITE_OK;
        if (value.typeId() == QMetaType::QString) {
            // A null text binds as "", as Database binds it.
            const QByteArray text = value.toString().toUtf8();
            // SQLite numbers parameters from 1. It must copy the bytes, as text is gone before the
            // first step.
            result = sqlite3_bind_text(prepared, i + 1, text.constData(), int(text.size()),
                                       SQLITE_TRANSIENT);
        } else {
            result = sqlite3_bind_int64(prepared, i + 1, value.toLongLong());
        }
        if (result != SQLITE_OK)
            throw errorOf(handle);
    }
    Row row;
    row.m_statement = prepared;
    for (;;) {
        const int step = sqlite3_step(prepared);
        if (step == SQLITE_DONE)
            return;
        if (step != SQLITE_ROW)
            throw errorOf(handle);
        // The same Row serves the whole run and shows the current row, so visit must not keep it
        // or the pointers behind it.
        visit(row);
    }
}

qint64 ApiRowReader::Row::integer(int column) const {
    if (m_statement)
        return sqlite3_column_int64(m_statement, column);
    return m_query->value(column).toLongLong();
}

void ApiRowReader::Row::write(int column, ApiJsonWriter &out) const {
    if (!m_statement) {
        out.value(m_query->value(column));
        return;
    }
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_INTEGER:
        out.value(qint64(sqlite3_column_int64(m_statement, column)));
        return;
    case SQLITE_TEXT: {
        // Fetched before its length, because sqlite3_column_bytes() counts the bytes of the form
        // the value is then in.
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
        if (out.utf8Value(QByteArrayView(text, sqlite3_column_bytes(m_statement, column))))
            return;
        // Not valid UTF-8 (written around Qt): as Qt's driver reads it.
        const auto *utf16 =
            static_cast<const char16_t *>(sqlite3_column_text16(m_statement, column));
        // The length comes in bytes, two to a UTF-16 unit: 6 bytes are 3 units.
        out.value(QStringView(utf16, sqlite3_column_bytes16(m_statement, column) / 2));
        return;
    }
    case SQLITE_NULL:
        // Qt's driver reads NULL as a null text.
        out.value(QVariant(QMetaType::fromType<QString>()));
        return;
    case SQLITE_FLOAT:
        out.value(QVariant(sqlite3_column_double(m_statement, column)));
        return;
    default: {
        const auto *bytes = static_cast<const char *>(sqlite3_column_blob(m_statement, column));
        out.value(QVariant(QByteArray(bytes, sqlite3_column_bytes(m_statement, column))));
        return;
    }
    }
}
