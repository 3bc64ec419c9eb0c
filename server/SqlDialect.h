#pragma once

#include <QSqlDatabase>
#include <QString>

// What differs between the two engines the platform runs on: SQLite in the data folder and
// PostgreSQL for several nodes. Statements elsewhere are written in the SQL both accept; the
// table definitions are written once and translated here.
class SqlDialect {
public:
    enum class Engine { Sqlite, Postgres };

    static SqlDialect of(const QSqlDatabase &db);
    explicit SqlDialect(Engine engine) : m_engine(engine) {}

    Engine engine() const { return m_engine; }
    bool isPostgres() const { return m_engine == Engine::Postgres; }

    // A table definition written for SQLite (INTEGER, "INTEGER PRIMARY KEY", AUTOINCREMENT,
    // WITHOUT ROWID, the {rowid} mark for tables whose rows are ordered by their rowid) in
    // this engine's words.
    QString ddl(const QString &statement) const;

    // Run on every new connection.
    QStringList connectionSetup() const;
    // Begins a transaction that writes. SQLite takes its write lock at once: a deferred one
    // that read first fails at its first write when another connection committed meanwhile.
    bool beginWriting(QSqlDatabase &db) const;

    bool hasTable(const QSqlDatabase &db, const QString &table) const;
    bool hasColumn(const QSqlDatabase &db, const QString &table, const QString &column) const;
    // The next id the table's own counter hands out is above value: a new AUTOINCREMENT
    // table in SQLite, any table with an id in PostgreSQL. table is one of the schema's
    // fixed names.
    bool seedIds(const QSqlDatabase &db, const QString &table, qint64 value) const;
    // Taken inside a transaction: nodes starting at once create the schema and the demo data
    // one after the other. Empty where one process owns the file.
    QString setupLock() const;

private:
    Engine m_engine;
};
