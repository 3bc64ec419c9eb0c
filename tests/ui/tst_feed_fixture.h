#pragma once

// Shared by the feed, contacts and talk tests: the application on a stage, pointed at an
// in-process local server, with a user logged in the way the session keeps it.

#include "AppFixture.h"
#include "ServerFixture.h"
#include "shell/Session.h"

#include "shell/Global.h"

#include <QFile>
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
        const QString ini = m_dir.filePath(QStringLiteral("kidlark.ini"));
        QFile f(ini);
        if (f.open(QIODevice::WriteOnly)) {
            const ServerOptions &o = server.options();
            f.write(QStringLiteral("[server]\ndomain=%1\napi_key=%2\napi_sms=%1/apisms/index/send\n"
                                   "api_sms_key=%3\nsocket_uri=127.0.0.1\nsocket_port=%4\n")
                        .arg(server.baseUrl(), o.apiKey, o.smsKey,
                             QString::number(server.server().chatPort()))
                        .toUtf8());
        }
        m_profile = profileDir.isEmpty() ? m_dir.filePath(QStringLiteral("profile")) : profileDir;
        app = std::make_unique<AppFixture>(
            AppFixture::Config{.profileDir = m_profile, .configFile = ini});
    }

    // The session of a demo account as a successful login leaves it.
    QJsonObject login(const QString &account) {
        const QJsonObject user = m_server.login(account);
        Session::current().applyLogin(LoginUser::fromJson(user));
        return user;
    }

    QString profileDir() const { return m_profile; }
    std::unique_ptr<AppFixture> app;

private:
    ServerFixture &m_server;
    QTemporaryDir m_dir;
    QString m_profile;
};
