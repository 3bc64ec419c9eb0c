#pragma once

#include <QString>
#include <optional>

// Where a PostgreSQL database is: postgresql://USER[:PASSWORD]@HOST[:PORT]/DB, the host
// also a socket folder (postgresql://USER@/DB?host=/run/postgresql). The password is best
// left out of the address (PGPASSWORD or ~/.pgpass, or the setting file); it is never shown.
class DatabaseAddress {
public:
    static std::optional<DatabaseAddress> parse(const QString &text, QString *error);

    QString user;
    QString password;
    QString host;
    int port = 5432;
    QString database;

    // The address without its password, for the log and for messages.
    QString shown() const;
};
