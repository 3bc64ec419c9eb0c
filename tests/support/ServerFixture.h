#pragma once

#include "server/PlatformServer.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QPair>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>
#include <functional>

// Runs the local platform server in the test's process, on free loopback ports, with its data
// in a temporary folder that lives as long as the fixture; requests wait on signals.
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

    // POST App/<action> with the fields, signed unless sign is false; the decoded answer.
    QJsonObject post(const QString &action, const Fields &fields = {}, bool sign = true);
    // The login user record of a demo account (password as typed), or an empty object.
    QJsonObject login(const QString &account, const QString &password = QStringLiteral("123456"));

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
    ServerOptions m_options;
    PlatformServer m_server;
    QNetworkAccessManager m_network;
};
