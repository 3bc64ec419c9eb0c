#pragma once

#include "ServerOptions.h"

#include <QObject>
#include <QString>
#include <memory>

class AmfGateway;
class ApiContext;
class ApiDispatcher;
class Database;
class ChatNodeBridge;
class ChatServer;
class DatabaseChatDirectory;
class HttpFrontEnd;
class HttpListener;
class LoginThrottle;
class PictureStore;
class SmsService;
class WebPages;

// The local platform server: storage, the HTTP side and the chat server, started and stopped
// as one. The executable and the tests both use it.
class PlatformServer : public QObject {
    Q_OBJECT
public:
    explicit PlatformServer(QObject *parent = nullptr);
    ~PlatformServer() override;

    // Opens the data folder (filling it with demo data on first start) and listens. On
    // failure everything is stopped again and errorString() says why.
    bool start(const ServerOptions &options);
    void stop();
    bool isRunning() const { return m_running; }

    quint16 httpPort() const { return m_httpPort; }
    quint16 chatPort() const { return m_chatPort; }
    // "http://HOST:PORT", the base of every address the server hands out.
    QString baseUrl() const;
    QString errorString() const { return m_error; }
    const ServerOptions &options() const { return m_options; }

    // Lines describing the demo accounts, when this start created them.
    QStringList demoAccounts() const { return m_demoAccounts; }

    Database *database() const { return m_db.get(); }
    ChatServer *chatServer() const { return m_chat.get(); }
    AmfGateway *amfGateway() const { return m_amf.get(); }
    LoginThrottle *loginThrottle() const;
    HttpListener *httpListener() const;
    // How many API actions the server answers.
    int actionCount() const;

signals:
    // The connection to a shared database broke: the node can store nothing any more and is
    // best started again (its users reconnect to another node meanwhile).
    void databaseLost();

private:
    bool fail(const QString &message);

    ServerOptions m_options;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<PictureStore> m_pictures;
    std::unique_ptr<ApiContext> m_context;
    std::unique_ptr<ApiDispatcher> m_api;
    std::unique_ptr<SmsService> m_sms;
    std::unique_ptr<WebPages> m_pages;
    std::unique_ptr<AmfGateway> m_amf;
    std::unique_ptr<DatabaseChatDirectory> m_directory;
    std::unique_ptr<ChatNodeBridge> m_bridge;
    std::unique_ptr<ChatServer> m_chat;
    std::unique_ptr<HttpFrontEnd> m_http;
    quint16 m_httpPort = 0;
    quint16 m_chatPort = 0;
    bool m_running = false;
    QString m_error;
    QStringList m_demoAccounts;
};
