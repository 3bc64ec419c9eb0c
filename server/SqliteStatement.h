#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QSqlDatabase>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;

// One statement prepared straight on a SQLite connection that Qt opened: binding and stepping
// without Qt SQL's work per value. For the chat store's writes, run as often as messages come.
class SqliteStatement {
public:
    // The connection's handle, or null when it is not SQLite.
    static sqlite3 *handleOf(const QSqlDatabase &db);

    SqliteStatement(sqlite3 *db, const char *sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    bool isValid() const { return m_statement != nullptr; }
    // Positions count from 0, as QSqlQuery's do.
    void bind(int position, const QString &text);
    void bind(int position, qint64 value);
    // A text already in UTF-8.
    void bindUtf8(int position, const QByteArray &text);
    // Runs it to its end, and then it takes new values; false on an error, logged with what
    // it was for. value, when given, is the first column of its first row (0 without rows).
    bool exec(const char *what, qint64 *value = nullptr);
    // The same, appending the first column of every row to values.
    bool exec(const char *what, QList<qint64> *values);
    // Rows the last exec on the connection inserted, changed or deleted.
    int changes() const;
    qint64 lastInsertId() const;

private:
    void reset();

    sqlite3 *m_db;
    sqlite3_stmt *m_statement = nullptr;
    QList<QByteArray> m_texts; // bound until the statement ran
};
