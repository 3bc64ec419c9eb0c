#pragma once

#include "TestDatabase.h"

#include "server/PlatformServer.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QPair>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>
#include <functional>

// Runs the local platform server in the test's process, on free loopback ports, with its data
// in a temporary folder (and a database of its own on the test cluster, when there is one)
// that lives as long as the fixture; requests wait on signals.
class ServerFixture {
public:
    using Fields = QList<QPair<QString, QString>>;

    struct Reply {
        int status = 0; // HTTP status, 0 when no answer came
        QByteArray body;
        QByteArray contentType;
        QJsonObject json() const;
    };

    ServerFixture();
    ~ServerFixture();

    // Starts with demo data; options changes the defaults before the ports and folder are set.
    bool start(const std::function<void(ServerOptions &)> &options = {});
    // Stops and starts again on the same data folder.
    bool restart();
    void stop();

    PlatformServer &server() { return m_server; }
    const ServerOptions &options() const { return m_options; }
    QString dataDir() const { return m_dir.path(); }
    QString baseUrl() const { return m_server.baseUrl(); }
    QUrl url(const QString &path) const { return QUrl(baseUrl() + path); }

    // s_time and s_sign for the given time, as the client signs: md5(key|time|key).
    static Fields signature(const QString &key, qint64 time);
    Fields signature() const;
    // The address with s_time, s_sign and the account's s_token in its query, as the picture
    // upload sends them.
    QUrl signedUrl(const QString &path, const QString &account);

    // POST App/<action> with the fields, signed unless sign is false, with the session of the
    // account set by actAs (unless the fields carry their own s_token); the decoded answer.
    QJsonObject post(const QString &action, const Fields &fields = {}, bool sign = true);
    // post() as the account, whatever actAs said.
    QJsonObject postAs(const QString &account, const QString &action, const Fields &fields = {});
    // The login user record of a demo account (password as typed), its session "token"
    // included, or an empty object.
    QJsonObject login(const QString &account, const QString &password = QStringLiteral("123456"));
    // login() and the record with its token made the application's Session, as the login
    // screen leaves it.
    QJsonObject loginToSession(const QString &account);

    // Requests of post() carry this demo account's session from now on ("" none).
    void actAs(const QString &account) { m_actingAs = account; }
    // A session of the demo account: the one of its last login here, else a new one.
    QString tokenOf(const QString &account);
    // Forgets the sessions kept by tokenOf (after something ended them).
    void forgetSessions() { m_tokens.clear(); }

    // Has the SMS service send a code to the number, as the application asks for one; the
    // code as the server's log tells it, or "" when none was sent.
    QString requestSmsCode(const QString &phone);
    // The last code a captured server log tells for the number, or "".
    static QString smsCodeIn(const QStringList &serverLog, const QString &phone);

    Reply get(const QString &path, const QList<QPair<QByteArray, QByteArray>> &headers = {});
    Reply send(const QByteArray &verb, const QUrl &url, const QByteArray &body = {},
               const QList<QPair<QByteArray, QByteArray>> &headers = {});

    static QString md5(const QString &text);

    // The client's INI file in dir, every address and key leading to this server (the chat
    // connection to chatPort instead, when given); its path.
    QString writeClientConfig(const QString &dir, quint16 chatPort = 0) const;

private:
    QTemporaryDir m_dir;
    TestDatabase m_database;
    ServerOptions m_options;
    PlatformServer m_server;
    QNetworkAccessManager m_network;
    QHash<QString, QString> m_tokens; // by account
    QString m_actingAs;
};
