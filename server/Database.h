#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QVector>
#include <optional>

// The platform's SQLite store. Every statement is prepared with bound values; a failing
// statement throws DatabaseError, which the request handlers turn into an error answer.
class Database {
public:
    using Row = QVariantMap;

    Database();
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Opens (and creates) DIR/kidlark.sqlite and its tables.
    bool open(const QString &dataDir, QString *error);
    void close();
    bool isOpen() const;

    // The connection, for stores that keep their own tables (the chat server's).
    QSqlDatabase connection() const;

    QVector<Row> select(const QString &sql, const QVariantList &binds = {}) const;
    std::optional<Row> selectOne(const QString &sql, const QVariantList &binds = {}) const;
    QVariant scalar(const QString &sql, const QVariantList &binds = {}) const;
    // Returns the id of the inserted row.
    qint64 insert(const QString &sql, const QVariantList &binds = {});
    // Returns the number of rows changed.
    int execute(const QString &sql, const QVariantList &binds = {});

    bool transaction();
    bool commit();
    void rollback();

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
    bool createSchema(QString *error);

    QString m_name;
};
