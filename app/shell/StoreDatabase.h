#pragma once

#include <QHash>
#include <QMap>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <memory>
#include <unordered_map>

class QSqlQuery;

// The local store on disk: one SQLite file in WAL mode with a row per key, so that a write
// costs the same however much the store holds. A value keeps its type (text, Boolean,
// integer, fraction, JSON). A key may instead hold a JSON object as one row per member, so
// that a large map (the chat history) is written one member at a time.
//
// A file that is not a readable store is moved aside as ".damaged" and a new one begun; a
// store file of the earlier format (one JSON document) is read once into the new one, then
// removed.
class StoreDatabase {
public:
    struct Contents {
        QVariantMap values;
        QHash<QString, QMap<QString, QByteArray>> members; // key -> member -> JSON text
    };

    StoreDatabase();
    ~StoreDatabase();
    StoreDatabase(const StoreDatabase &) = delete;
    StoreDatabase &operator=(const StoreDatabase &) = delete;

    // Opens (or makes) the store at path, taking in legacyJsonPath when it exists; what the
    // store holds. A store that cannot be opened at all leaves the run with an empty one in
    // memory (open() false); writes then do nothing.
    bool open(const QString &path, const QString &legacyJsonPath, Contents &contents);
    bool isOpen() const { return !m_connection.isEmpty(); }

    bool write(const QString &key, const QVariant &value);
    bool remove(const QString &key);
    bool writeMember(const QString &key, const QString &member, const QByteArray &json);
    bool removeMember(const QString &key, const QString &member);
    // Leaves no trace of removed values in the files (the write-ahead log is emptied).
    bool scrub();
    // Several writes at once, committed together; nested pairs join the outermost.
    bool transaction();
    bool commit();

    // The text and type a value is kept as, and back; decode gives a null QVariant for an
    // entry it cannot read.
    static QPair<QString, QString> encode(const QVariant &value);
    static QVariant decode(const QString &type, const QString &text);

private:
    bool openFile(const QString &path);
    void close();
    bool exec(const QString &sql, const QVariantList &binds = {});
    QSqlQuery *prepared(const QString &sql);
    void migrate(const QString &legacyJsonPath, Contents &contents);
    void load(Contents &contents);

    QString m_connection;
    int m_depth = 0;
    // Each statement is prepared once and reused: a write is one bound execution.
    std::unordered_map<QString, std::unique_ptr<QSqlQuery>> m_queries;
};
