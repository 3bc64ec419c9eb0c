#pragma once

#include <QString>
#include <QVariantList>

#include <functional>
#include <unordered_map>

class ApiJsonWriter;
class Database;
class QSqlQuery;
struct sqlite3;
struct sqlite3_stmt;

// Reads the rows of the statements behind the hot JSON answers and writes their columns as
// JSON values. On SQLite it reads them from SQLite itself: a text goes from the file's UTF-8
// into the answer without a QVariant or a UTF-16 copy in between. Elsewhere (PostgreSQL) it
// reads through Database. Either way a column writes as QJsonValue::fromVariant would make the
// value Qt's driver reads.
class ApiRowReader {
public:
    // One row as visit sees it.
    class Row {
    public:
        qint64 integer(int column) const;
        void write(int column, ApiJsonWriter &out) const;

    private:
        friend class ApiRowReader;
        sqlite3_stmt *m_statement = nullptr;
        const QSqlQuery *m_query = nullptr;
    };

    explicit ApiRowReader(Database &db) : m_db(db) {}
    ~ApiRowReader();
    ApiRowReader(const ApiRowReader &) = delete;
    ApiRowReader &operator=(const ApiRowReader &) = delete;

    // Runs the statement (values bound in order: integers and texts) and hands each row to
    // visit. Throws DatabaseError when the statement fails. Statements are prepared once and
    // kept, as Database keeps its own.
    void forEachRow(const QString &sql, const QVariantList &binds,
                    const std::function<void(const Row &)> &visit);

private:
    // The open SQLite connection, or nullptr for anything else.
    sqlite3 *sqliteHandle() const;
    sqlite3_stmt *statement(sqlite3 *handle, const QString &sql);
    void forget();

    Database &m_db;
    sqlite3 *m_handle = nullptr; // what the kept statements were prepared on
    std::unordered_map<QString, sqlite3_stmt *> m_statements;
};
