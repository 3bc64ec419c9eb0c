#pragma once

// Shared by the feed, contacts and talk tests: the application on a stage, pointed at an
// in-process local server, with a user logged in the way the session keeps it.

#include "AppFixture.h"
#include "ServerFixture.h"
#include "shell/Session.h"

#include "shell/Global.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

// One text field of every record, in order.
inline QStringList fieldOf(const QJsonArray &records, const QString &field) {
    QStringList values;
    for (const QJsonValue &r : records)
        values << r.toObject().value(field).toString();
    return values;
}

class FeedApp {
public:
    explicit FeedApp(ServerFixture &server, const QString &profileDir = {}) : m_server(server) {
        const QString ini = server.writeClientConfig(m_dir.path());
        m_profile = profileDir.isEmpty() ? m_dir.filePath(QStringLiteral("profile")) : profileDir;
        app = std::make_unique<AppFixture>(
            AppFixture::Config{.profileDir = m_profile, .configFile = ini});
    }

    // The session of a demo account as a successful login leaves it.
    QJsonObject login(const QString &account) { return m_server.loginToSession(account); }

    QString profileDir() const { return m_profile; }
    std::unique_ptr<AppFixture> app;

private:
    ServerFixture &m_server;
    QTemporaryDir m_dir;
    QString m_profile;
};
