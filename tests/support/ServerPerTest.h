#pragma once

#include "ServerFixture.h"

#include <QString>
#include <QTest>
#include <functional>
#include <memory>

// A fresh in-process server for each test function, shared by the rows of its data table
// (which must not disturb one another). Call ensure() from init():
//
//     void init() { QVERIFY(m_server.ensure()); }
//     ... m_server->post("login", ...);
class ServerPerTest {
public:
    // Starts a new server unless the current test function already has one.
    bool ensure(const std::function<void(ServerOptions &)> &options = {}) {
        const QString test = QLatin1String(QTest::currentTestFunction());
        if (m_server && m_test == test)
            return true;
        m_test = test;
        m_server = std::make_unique<ServerFixture>();
        return m_server->start(options);
    }
    const QString &testFunction() const { return m_test; }
    void reset() { m_server.reset(); }

    ServerFixture *operator->() const { return m_server.get(); }
    ServerFixture &operator*() const { return *m_server; }

private:
    std::unique_ptr<ServerFixture> m_server;
    QString m_test;
};
