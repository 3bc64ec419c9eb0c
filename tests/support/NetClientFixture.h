#pragma once

#include "ServerFixture.h"
#include "shell/AppContext.h"

#include <QJsonObject>
#include <QTemporaryDir>
#include <memory>

// The application object pointed at an in-process local server through its INI file: the API,
// upload, SMS, chat, AMF gateway and push addresses all lead there. Chat keeper ticks and
// connect time-outs are cut short.
class NetClientFixture {
public:
    // chatPort: where the chat connection goes instead of the server's chat port.
    explicit NetClientFixture(ServerFixture &server, quint16 chatPort = 0);
    ~NetClientFixture();

    AppContext &context() { return *m_context; }
    QString profileDir() const { return m_profile; }
    QString configFile() const { return m_ini; }

    // Logs the demo account in on the server and makes it the login user.
    QJsonObject login(const QString &account);

    // Drops the application object and makes a new one on the same profile and server.
    void restartApp();

    static constexpr int KeeperIntervalMs = 40;

private:
    void create();

    ServerFixture &m_server;
    QTemporaryDir m_dir;
    QString m_profile;
    QString m_ini;
    std::unique_ptr<AppContext> m_context;
};
