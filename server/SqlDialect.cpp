#include "SqlDialect.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QVariant>

SqlDialect SqlDialect::of(const QSqlDatabase &db) {
    return SqlDialect(db.driverName() == QLatin1String("QPSQL") ? Engine::Postgres
                                                                : Engine::Sqlite);
}

QString SqlDialect::ddl(const QString &statement) const {
    QString out = statement;
    if (!isPostgres()) {
        out.replace(QLatin1String("{rowid}"), QString());
        return out;
    }
    // Ids are 64 bits everywhere (message ids start far above 2^31); a SQLite rowid alias
    // becomes a column with its own sequence.
    static const QRegularExpression autoId(
        QStringLiteral("\\bINTEGER PRIMARY KEY(?: AUTOINCREMENT)?"));
    static const QRegularExpression integer(QStringLiteral("\\bINTEGER\\b"));
    out.replace(autoId, QStringLiteral("BIGSERIAL PRIMARY KEY"));
    out.replace(integer, QStringLiteral("BIGINT"));
    out.replace(QLatin1String(" WITHOUT ROWID"), QString());
    // Orders rows by insertion as SQLite's rowid does.
    out.replace(QLatin1String("{rowid}"), QLatin1String(", rowid BIGSERIAL NOT NULL"));
    return out;
}

QStringList SqlDialect::connectionSetup() const {
    if (isPostgres())
        return {QStringLiteral("SET client_min_messages = warning")};
    // The chat store's tables grow with every message; SQLite's default 2 MB of cache would
    // make most of their writes read a page from the file first.
    return {QStringLiteral("PRAGMA foreign_keys = ON"), QStringLiteral("PRAGMA journal_mode = WAL"),
            QStringLiteral("PRAGMA cache_size = -65536")};
}

bool SqlDialect::beginWriting(QSqlDatabase &db) const {
    if (isPostgres())
        return db.transaction();
    QSqlQuery q(db);
    return q.exec(QStringLiteral("BEGIN IMMEDIATE"));
}

bool SqlDialect::hasTable(const QSqlDatabase &db, const QString &table) const {
    QSqlQuery q(db);
    q.prepare(isPostgres() ? QStringLiteral("SELECT 1 FROM information_schema.tables WHERE"
                                            " table_schema = current_schema() AND table_name = ?")
                           : QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table'"
                                            " AND name = ?"));
    q.addBindValue(table);
    return q.exec() && q.next();
}

bool SqlDialect::hasColumn(const QSqlDatabase &db, const QString &table,
                           const QString &column) const {
    QSqlQuery q(db);
    if (isPostgres()) {
        q.prepare(QStringLiteral("SELECT 1 FROM information_schema.columns WHERE"
                                 " table_schema = current_schema() AND table_name = ?"
                                 " AND column_name = ?"));
        q.addBindValue(table);
        q.addBindValue(column);
        return q.exec() && q.next();
    }
    // PRAGMA takes no bound values; table is one of the schema's own names.
    if (!q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table)))
        return false;
    while (q.next())
        if (q.value(1).toString() == column)
            return true;
    return false;
}

bool SqlDialect::seedIds(const QSqlDatabase &db, const QString &table, qint64 value) const {
    QSqlQuery q(db);
    if (isPostgres()) {
        // setval refuses 0; is_called false makes value + 1 itself the next id.
        q.prepare(QStringLiteral("SELECT setval(pg_get_serial_sequence(?, 'id'), ?, false)"));
        q.addBindValue(table);
        q.addBindValue(value + 1);
    } else {
        q.prepare(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"));
        q.addBindValue(table);
        q.addBindValue(value);
    }
    return q.exec();
}

QString SqlDialect::setupLock() const {
    // Any fixed number the nodes agree on.
    return isPostgres() ? QStringLiteral("SELECT pg_advisory_xact_lock(5415372)") : QString();
}
