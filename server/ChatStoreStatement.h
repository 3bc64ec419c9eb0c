#pragma once

#include <QByteArray>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <memory>
#include <optional>

class SqliteStatement;
struct sqlite3;

// One of the chat store's statements, its SQL written once. On SQLite it runs straight on the
// connection's handle: it runs once or more per batch, and Qt SQL's work per value cost more
// than the insert. Elsewhere (PostgreSQL) through Qt SQL.
class ChatStoreStatement {
public:
    ChatStoreStatement(QSqlDatabase &db, sqlite3 *handle, const QByteArray &sql);
    ~ChatStoreStatement();
    ChatStoreStatement(const ChatStoreStatement &) = delete;
    ChatStoreStatement &operator=(const ChatStoreStatement &) = delete;

    bool isValid() const;
    // Positions count from 0.
    void bind(int position, const QString &text);
    // A text already in UTF-8, as SQLite keeps it.
    void bindUtf8(int position, const QByteArray &text);
    void bind(int position, qint64 value);
    // value, when given, is the first column of the first row (0 without rows).
    bool exec(const char *what, qint64 *value = nullptr);
    // Runs it and appends the first column of every row it returns to values.
    bool exec(const char *what, QList<qint64> *values);
    int changes() const;
    // On SQLite, the rowid of the last row the connection inserted.
    qint64 lastInsertId() const;

    // Runs the prepared query; a failure is logged with what it was for.
    static bool exec(QSqlQuery &q, const char *what);

private:
    std::unique_ptr<SqliteStatement> m_direct;
    std::optional<QSqlQuery> m_query; // without a handle only
};
