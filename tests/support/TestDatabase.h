#pragma once

#include <QString>

// A PostgreSQL database of its own for one test's server, made on the cluster that
// KIDLARK_TEST_POSTGRES names (the address of its maintenance database, as scripts/test sets
// it) and dropped again; nothing when the variable is not set, and the server uses SQLite.
class TestDatabase {
public:
    TestDatabase();
    ~TestDatabase();
    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    // The server's --database address; "" on SQLite.
    QString address() const { return m_address; }

    // The cluster the tests run on, "" when none.
    static QString cluster();

private:
    bool run(const QString &sql) const;

    QString m_name;
    QString m_address;
};
