#pragma once

#include <QHash>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QVector>
#include <functional>
#include <optional>
#include <unordered_map>

class DatabaseAddress;

// The platform's store: SQLite in the data folder, or PostgreSQL shared by several nodes. Every
// statement is prepared with bound values, once per text and connection (kept for the next
// call); a failing statement throws DatabaseError, which the
// request handlers turn into an error answer.
class Database {
public:
    using Row = QVariantMap;

    Database();
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Opens (and creates) DIR/kidlark.sqlite and its tables.
    bool open(const QString &dataDir, QString *error);
    // Opens the PostgreSQL database and creates or migrates its tables.
    bool open(const DatabaseAddress &address, QString *error);
    bool isPostgres() const;
    void close();
    bool isOpen() const;

    // The connection, for stores that keep their own tables (the chat server's).
    QSqlDatabase connection() const;

    QVector<Row> select(const QString &sql, const QVariantList &binds = {}) const;
    // The same rows as JSON objects, column name to value, built without a Row each.
    QVector<QJsonObject> selectObjects(const QString &sql, const QVariantList &binds = {}) const;
    // Hands each row to visit as it is read, its columns in the statement's order, keeping
    // none of them.
    void forEachRow(const QString &sql, const QVariantList &binds,
                    const std::function<void(const QSqlQuery &)> &visit) const;
    std::optional<Row> selectOne(const QString &sql, const QVariantList &binds = {}) const;
    QVariant scalar(const QString &sql, const QVariantList &binds = {}) const;
    // Returns the id of the inserted row (the table's id column).
    qint64 insert(const QString &sql, const QVariantList &binds = {});
    // Returns the number of rows changed.
    int execute(const QString &sql, const QVariantList &binds = {});

    // After rows were inserted with their ids given: the table's id counter goes on after the
    // highest. table is one of the schema's own names.
    void idsGivenUpTo(const QString &table);

    bool transaction();
    // Inside a transaction: waits for other nodes setting up the same database.
    void lockForSetup();
    bool commit();
    void rollback();

    // Grows with every write to the table through this object (INSERT, UPDATE, DELETE, also
    // when rolled back) and with every rollback: what a cache read from the table is still
    // good for while it stays the same.
    quint64 changeCount(const QString &table) const { return m_changes.value(table) + m_rollbacks; }
    // A change made elsewhere (another connection to the same data).
    void noteChanged(const QString &table) { ++m_changes[table]; }

    QString setting(const QString &key) const;
    void setSetting(const QString &key, const QString &value);

    // Password digests as the client sends them (MD5 hex) are stored salted and stretched,
    // so the stored value is not itself a login credential.
    static QString hashPassword(const QString &md5Hex);
    static bool checkPassword(const QString &md5Hex, const QString &stored);

    // Push tokens from the push service's token endpoint.
    void recordPushToken(const QString &token);
    bool hasPushToken(const QString &token) const;

private:
    struct Statement {
        QSqlQuery query;
        QString writes; // the table an INSERT, UPDATE or DELETE writes; empty for reads
    };

    bool openConnection(QString *error);
    bool createSchema(QString *error);
    // The prepared statement of the text, executed with the values; the caller reads what it
    // needs and finishes it.
    QSqlQuery &run(const QString &sql, const QVariantList &binds) const;

    QString m_name;
    mutable std::unordered_map<QString, Statement> m_statements;
    mutable QHash<QString, quint64> m_changes;
    quint64 m_rollbacks = 0;
};
